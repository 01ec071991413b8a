#pragma once
// The engine's pseudo-random numbers (particles, effects, metaballs).

#include <cstdint>

int32_t NextRandom();            // 0 .. 32767
int32_t RandomBelow(int32_t n);  // NextRandom() mod n; 0 for n <= 0 (also in pd3d.h)
float RandomFraction();          // (NextRandom() mod 10000) x 0.7 / 10000, in [0, 0.7)
