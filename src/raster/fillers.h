#pragma once
// The PdDrawPoly family: convex polygons already projected to the screen and
// clipped to the window, drawn into a 32-bit destination laid out like the
// raster target. All share one edge walker and differ in what they
// interpolate and in the span filler that colours each scanline.
//
// Per-vertex arrays (n entries each, 3 <= n <= MAX_POLY_VERTS):
//   xy         screen x, y relative to the origin
//   uv         texture (row, column) in texels * 65536; for PdDrawPoly divided by z
//   depth      PdDrawPoly: 1/z; every other filler: the 16.16 depth 2^34 / z
//   uv2        second-map (row, column) * 65536, affine
//   lightDepth PdDrawPolyShadow: 16.16 depth as seen from the light
// Sizes come as row length (width) first, row count (height) second.
// Depth-tested fillers test and write raster.target.zBuffer.

#include <cstdint>

// Perspective-correct texture, depth tested and written.
void PdDrawPoly(uint32_t* dest, int n, const float* xy, const float* uv, const float* depth,
                int s1, int s2, const uint32_t* texture);
// Affine texture, no depth test, no depth write.
void PdDrawPolyNoZ(uint32_t* dest, int n, const float* xy, const float* uv, int s1, int s2,
                   const uint32_t* texture);
// Affine texture copy, depth tested and written.
void PdDrawPolyLin(uint32_t* dest, int n, const float* xy, const float* uv, const float* depth,
                   int s1, int s2, const uint32_t* texture);
// Depth only, tested and written into buffer (indexed like the z-buffer).
void PdDrawPolyZ(int n, const float* xy, int16_t* buffer, const float* depth);
// 50 % blend of texel and destination; the top byte becomes 0.
void PdDrawPolyHalf(uint32_t* dest, int n, const float* xy, const float* uv, const float* depth,
                    int s1, int s2, const uint32_t* texture);
// Saturating add of texel and destination; top byte from the texel.
void PdDrawPolyAdd(uint32_t* dest, int n, const float* xy, const float* uv, const float* depth,
                   int s1, int s2, const uint32_t* texture);

// Two-map fillers: the second map is addressed as 128 x 128 (bytes or texels).
void PdDrawPolyAddByte(uint32_t* dest, int n, const float* xy, const float* uv, const float* uv2,
                       const float* depth, int s1, int s2, const uint32_t* texture, int s1b, int s2b,
                       const uint8_t* map);
void PdDrawPolyAddMap(uint32_t* dest, int n, const float* xy, const float* uv, const float* uv2,
                      const float* depth, int s1, int s2, const uint32_t* texture, int s1b, int s2b,
                      const uint32_t* map);
void PdDrawPolySubMap(uint32_t* dest, int n, const float* xy, const float* uv, const float* uv2,
                      const float* depth, int s1, int s2, const uint32_t* texture, int s1b, int s2b,
                      const uint32_t* map);
void PdDrawPolySubByte(uint32_t* dest, int n, const float* xy, const float* uv, const float* uv2,
                       const float* depth, int s1, int s2, const uint32_t* texture, int s1b, int s2b,
                       const uint8_t* map);

// Depth-map shadow receiver: depthMap and raster.shadowMask are 256 x 256.
void PdDrawPolyShadow(uint32_t* dest, int n, const float* xy, const float* uv, const float* uv2,
                      const float* depth, const float* lightDepth, int s1, int s2,
                      const uint32_t* texture, int s1b, int s2b, const int16_t* depthMap);
