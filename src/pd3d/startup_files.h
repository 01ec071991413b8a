#pragma once
// The fixed files the 3D engine reads at start-up ("lens.bmp", "zs_mask.bmp"),
// without which Pd3dInit fails: the line that names a missing one, and the
// check the authors' check mode makes before the show is ever started.

// printf format of the line naming a missing or unreadable start-up file and
// why (the image reader's ImageProblem()).
constexpr const char* PD3D_STARTUP_FILE_MISSING = "%s: %s (the 3D engine needs this BMP at start-up)\n";

// Reads each start-up file as Pd3dInit will and prints the line above to
// standard output for each one that fails; the number of failures.
int CheckStartupFiles();
