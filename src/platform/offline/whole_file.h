#pragma once
// Capture's files are written under a temporary name beside their own
// ("NAME.part") and given their name only once written and closed, so a file
// under its real name is always whole; one that failed is removed.

#include <cstdio>

// Opens NAME.part for writing; null on failure.
std::FILE* OpenWholeFile(const char* path);

// Closes the file and, when ok and the close succeeded, renames it to path;
// otherwise removes it. 1 when the file is in place.
int FinishWholeFile(const char* path, std::FILE* file, int ok);
