#pragma once
// The raster target every polygon filler draws into, the clip window the
// drivers clip to, and the rasterizer's process-wide state.
//
// Screen coordinates are floats relative to the centre pixel, x to the right,
// y downwards; pixel (column i, row j) in screen coordinates has the linear
// index j * rasterWidth + i + rasterOffset in the destination and the z-buffer.

#include <cstdint>

constexpr int MAX_POLY_VERTS = 50;
constexpr int SPAN_RUN = 16;
constexpr float NEAR_Z = 5.0f;
constexpr float TEX_SCALE = 65536.0f;         // texels -> 16.16
constexpr float Z_SCALE = 17179869184.0f;     // 2^34: 1/z -> 16.16 depth

// Room of the clip work arrays; a convex polygon gains at most one vertex per
// clip pass (near plane and four edges).
constexpr int CLIP_CAPACITY = 128;

struct RasterTarget {
  int32_t rasterWidth = 0;   // pixels per row, also the row pitch
  int32_t rasterHeight = 0;  // rows
  int32_t rasterOffset = 0;  // index of the screen origin (normally the centre pixel)
  int16_t* zBuffer = nullptr;  // one signed 16-bit depth per pixel; larger is nearer, 0 cleared
};

struct ClipWindow {
  int32_t clipLeft = 0, clipRight = 0, clipTop = 0, clipBottom = 0;
};

// Projected polygon kept from WorldFaceSetup to the matching WorldFaceFill.
struct WorldFace {
  int count = 0;
  int inside = 0, left = 0, right = 0, top = 0, bottom = 0;
  float xy[CLIP_CAPACITY * 2];
  float uv[CLIP_CAPACITY * 2];
  float depth[CLIP_CAPACITY];
};

struct RasterState {
  RasterTarget target;
  ClipWindow clip;
  float projectionFactor = 0.0f;         // F: screen x = x F / z, screen y = -y F / z
  uint32_t* wireDestination = nullptr;   // frame WireLine draws into (set by PolyWire)
  const uint8_t* shadowMask = nullptr;   // 256 x 256 mask bytes of PdDrawPolyShadow
  WorldFace world;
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
