#pragma once
// What every loader of the 3D engine (P3D, Bon, Anm, bump maps) shares.

#include <cstdint>

// A zeroed StackHeap block of count x size bytes; null when count is 0 or
// the heap has no room.
void* AllocZeroed(int64_t count, int32_t size);

// Messages of the loader (standard output, "- " lines, unless loads are quiet),
// also kept in pd3dState.loadProblem. Each returns 0.
int LoadFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));
