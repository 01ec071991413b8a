#pragma once
// How the world-map loader reports a map it refuses: plain "- " lines on
// standard output (with the file named on standard error, since the script's
// message only names it). Errors during the show are engine exceptions
// (core/engine_exception.h).

// Writes "- reason\n" to standard output and "file: reason\n" to standard
// error; returns 0, the loader's failure result.
int BspRefuse(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A loader label as the load steps name it ("vtx\n", "face\n", ...), to
// standard output; returns 0.
int BspLoadLabel(const char* label);
