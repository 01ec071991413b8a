#pragma once
// Small helpers on 3D points and directions held as three floats, for every
// layer's geometry (shadows, bones, cloth). Single precision, in the order
// written, so results stay those of the single-precision originals.

#include <cmath>

inline float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The distance between a and b.
inline float Distance3(const float* a, const float* b) {
  const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}
