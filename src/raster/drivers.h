#pragma once
// Polygon drivers: camera-space polygons (x right, y up, z forward; 3 floats
// per vertex) are clipped at z = NEAR_Z, projected with raster.projectionFactor,
// back-face tested, clipped to raster.clip and handed to a PdDrawPoly filler.
// Texture pairs are (row, column) in texels, 2 floats per vertex.

#include <cstdint>

#include "raster/raster.h"

// Face flag bits the dispatcher and the drivers look at.
constexpr uint32_t FACE_HALF = 0x8;         // bit 3: 50 % blend
constexpr uint32_t FACE_MIRROR = 0x40;      // bit 6: face-pair mirror
constexpr uint32_t FACE_AFFINE = 0x1000;    // bit 12: affine copy
constexpr uint32_t FACE_WIRE = 0x2000;      // bit 13: glowing edges
constexpr uint32_t FACE_SUB_BYTE = 0x4000;  // bit 14
constexpr uint32_t FACE_HIDDEN = 0x8000;    // bit 15
constexpr uint32_t FACE_ADD_MAP = 0x20000;  // bit 17
constexpr uint32_t FACE_ADD = 0x40000;      // bit 18: saturating add
constexpr uint32_t FACE_SUB_MAP = 0x80000;  // bit 19

// Chooses the driver for a 3D-engine face by its flags.
void DispatchFace(uint32_t* dest, int n, const float* camera, const float* pairs, TextureRef texture,
                  uint32_t flags);

// Perspective-correct, depth tested (PdDrawPoly).
void PolyPersp(uint32_t* dest, int n, const float* camera, const float* pairs, TextureRef texture);
// Affine: half blend (bit 3), else add (bit 18), else copy.
void PolyAffine(uint32_t* dest, int n, const float* camera, const float* pairs, TextureRef texture,
                uint32_t flags);
// Two maps: map is bytes for the byte variants (bit 14, default) and 32-bit
// texels for bits 17 and 19; addressed as 128 x 128.
void PolyTwoMap(uint32_t* dest, int n, const float* camera, const float* pairs, const float* pairs2,
                TextureRef texture, MapRef map, uint32_t flags);
// Depth-map shadow receiver; light depths are 16.16 depths from the light.
void PolyShadowed(uint32_t* dest, int n, const float* camera, const float* pairs, const float* pairs2,
                  const float* lightDepths, TextureRef texture, const ShadowMapRef& maps);
// Depth only into depthBuffer, biased 16 units away. outXY (2 per vertex) and
// outDepth (1 per vertex) receive the projected positions and the unbiased
// depths when no vertex is behind the near plane, else 0.
void PolyDepth(int16_t* depthBuffer, int n, const float* camera, float* outXY, float* outDepth);
// Screen-space polygon (no projection, no near clip, no back-face test), no depth.
void PolyScreen(uint32_t* dest, int n, const float* screen, const float* pairs, TextureRef texture);

// A world-map face projected by WorldFaceSetup, kept for the matching
// WorldFaceFill.
struct WorldFace {
  int count = 0;
  int inside = 0, left = 0, right = 0, top = 0, bottom = 0;
  float xy[CLIP_CAPACITY * 2];
  float uv[CLIP_CAPACITY * 2];
  float depth[CLIP_CAPACITY];
};

// Projects the face into *out and returns 1 if it may be visible, else 0
// (out->count is then 0). WorldFaceFill clips it and draws it with PdDrawPoly.
int WorldFaceSetup(int n, const float* camera, const float* surface, WorldFace* out);
void WorldFaceFill(const WorldFace& face, uint32_t* dest, TextureRef texture);
