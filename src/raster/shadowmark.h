#pragma once
// Texture-space shadow marks: texels under a 2D polygon are halved once; the
// top byte (0x80) marks a texel as already shadowed.

#include <cstdint>

// points: n (x, y) pairs in texel coordinates. Clips to the rectangle
// left <= x < right, top <= y < bottom and marks the result. Returns 0 when
// every point lies beyond one side of the rectangle, else 1.
int ShadowMarkPoly(int n, const float* points, uint32_t* image, int width, int height, int left, int top,
                   int right, int bottom);

// Marks the texels covered by a polygon of 3 to 10 points; others are ignored.
void ShadowMarkFill(int n, const float* points, uint32_t* image, int width, int height);
