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
//   light      PdDrawPolyShadow: 16.16 depth as seen from the light
// Depth-tested fillers test and write raster.target.zBuffer.

#include <cstdint>

#include "raster/raster.h"

// One polygon's per-vertex arrays; a filler reads only the ones it names.
struct PolyVerts {
  int n = 0;
  const float* xy = nullptr;
  const float* uv = nullptr;
  const float* uv2 = nullptr;
  const float* depth = nullptr;
  const float* light = nullptr;
};

// Perspective-correct texture, depth tested and written.
void PdDrawPoly(uint32_t* dest, const PolyVerts& v, TextureRef texture);
// PdDrawPoly for world-map faces: pixels nearer than z = 8, whose depth has
// no 16.16 value, take the nearest depth instead of losing every test, so a
// closed world shows no hole where a wall comes that near the eye. A surface
// (texture.rows > 0) is read between its guard rows: a row before the first
// image row reads the guard row above, one past the last the guard row below.
void PdDrawPolyNearest(uint32_t* dest, const PolyVerts& v, TextureRef texture);
// Affine texture, no depth test, no depth write.
void PdDrawPolyNoZ(uint32_t* dest, const PolyVerts& v, TextureRef texture);
// Affine texture copy, depth tested and written.
void PdDrawPolyLin(uint32_t* dest, const PolyVerts& v, TextureRef texture);
// Depth only, tested and written into buffer (indexed like the z-buffer).
void PdDrawPolyZ(int16_t* buffer, const PolyVerts& v);
// 50 % blend of texel and destination; the top byte becomes 0.
void PdDrawPolyHalf(uint32_t* dest, const PolyVerts& v, TextureRef texture);
// Saturating add of texel and destination; top byte from the texel.
void PdDrawPolyAdd(uint32_t* dest, const PolyVerts& v, TextureRef texture);

// Two-map fillers, affine and depth tested: the second map is addressed as
// 128 x 128, bytes for the byte modes and 32-bit texels for the others.
enum class TwoMap { ADD_BYTE, SUB_BYTE, ADD_MAP, SUB_MAP };
template <TwoMap MODE>
void PdDrawPolyTwoMap(uint32_t* dest, const PolyVerts& v, TextureRef texture, MapRef map);

// Depth-map shadow receiver: the depth map and the mask are 256 x 256.
void PdDrawPolyShadow(uint32_t* dest, const PolyVerts& v, TextureRef texture, const ShadowMapRef& maps);
