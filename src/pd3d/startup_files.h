#pragma once
// The fixed files the 3D engine reads at start-up ("lens.bmp", "zs_mask.bmp"),
// without which Pd3dInit fails: the line that names a missing one, and the
// check the authors' check mode makes before the show is ever started.

// printf format of the line naming a missing or unreadable start-up file.
constexpr const char* PD3D_STARTUP_FILE_MISSING =
    "%s: missing or not a readable BMP (the 3D engine needs it at start-up)\n";

// Reads each start-up file as Pd3dInit will and prints the line above to
// standard output for each one that fails; the number of failures.
int CheckStartupFiles();
