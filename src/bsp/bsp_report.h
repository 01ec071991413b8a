#pragma once
// How the world map reports: the engine exception for errors during the show,
// plain "- " lines on standard output for a map the loader refuses (with the
// file named on standard error, since the script's message only names it).

// "EXCEPTION:\n  [text]  sorry..." through FatalExit; the caller returns at once.
void BspException(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes "- reason\n" to standard output and "file: reason\n" to standard
// error; returns 0, the loader's failure result.
int BspRefuse(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A loader label as the load steps name it ("vtx\n", "face\n", ...), to
// standard output; returns 0.
int BspLoadLabel(const char* label);
