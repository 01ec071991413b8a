#pragma once
// The raster target every polygon filler draws into, the clip window the
// drivers clip to, and the rasterizer's process-wide state.
//
// Screen coordinates are floats relative to the centre pixel, x to the right,
// y downwards; pixel (column i, row j) in screen coordinates has the linear
// index j * rasterWidth + i + rasterOffset in the destination and the z-buffer.

#include <cstdint>

#include "core/fixmath.h"

constexpr int MAX_POLY_VERTS = 50;
constexpr int SPAN_RUN = 16;
constexpr float NEAR_Z = 5.0f;
constexpr float TEX_SCALE = 65536.0f;      // texels -> 16.16
constexpr float Z_SCALE = 17179869184.0f;  // 2^34: 1/z -> 16.16 depth

// Nearer than the near plane, tested on the float's bit pattern so that a
// negative z (or -0.0) counts as behind. The drivers clip at it; a world face
// with every vertex behind it draws nothing.
inline bool BehindNearPlane(float z) { return FloatBits(z) < FloatBits(NEAR_Z); }

// Room of the clip work arrays; a convex polygon gains at most one vertex per
// clip pass (near plane and four edges).
constexpr int CLIP_CAPACITY = 128;

struct RasterTarget {
  int32_t rasterWidth = 0;     // pixels per row, also the row pitch
  int32_t rasterHeight = 0;    // rows
  int32_t rasterOffset = 0;    // index of the screen origin (normally the centre pixel)
  int16_t* zBuffer = nullptr;  // one signed 16-bit depth per pixel; larger is nearer, 0 cleared
};

struct ClipWindow {
  int32_t clipLeft = 0, clipRight = 0, clipTop = 0, clipBottom = 0;
};

// The images a filler reads: a texture of 32-bit texels, the second map of a
// two-map face (bytes or texels, by the combine mode) and the shadow
// receiver's depth map with its mask. Sizes are row length (width) first.
// rows > 0 marks a world-map surface (read by PdDrawPolyNearest only): pixels
// is its image row 0 of rows image rows, with one guard row above and one
// below, and no texel is read outside those rows + 2.
struct TextureRef {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int rows = 0;
};

struct MapRef {
  const void* pixels = nullptr;
  int width = 0;
  int height = 0;
};

struct ShadowMapRef {
  const int16_t* depth = nullptr;  // nearest depth seen from the light
  const uint8_t* mask = nullptr;   // subtracted where the surface is lit
  int width = 0;
  int height = 0;
};

// The drawing target, the window the drivers clip to and the projection
// factor; everything else a polygon needs travels with the call.
struct RasterState {
  RasterTarget target;
  ClipWindow clip;
  float projectionFactor = 0.0f;  // F: screen x = x F / z, screen y = -y F / z
};

extern RasterState raster;

// Back to the start-up state (no target, empty window).
void RasterReset();

// Sets the target size, the centre offset (w*h)/2 + w/2 and the clip window
// -(w/2)-1 .. w/2-1, -(h/2) .. h/2-1. The z-buffer pointer is left alone.
void SetRasterViewport(int32_t width, int32_t height);

// Fills rasterWidth * rasterHeight entries of the z-buffer with 0.
void ClearZBuffer();

// 4 -> 2, 8 -> 3, ... 4096 -> 12; any other size -> 1.
int Log2Size(int size);

// The rasterizer's fatal report: "TRI-Exception: [message]" and a bell on
// standard output, then the program ends with exit status 1.
[[noreturn]] void TriException(const char* message);
