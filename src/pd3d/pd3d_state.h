#pragma once
// The 3D engine's process-wide state: one instance, reset by Pd3dStateReset.

#include <cstdint>

#include "core/problem.h"
#include "pd3d/matrix.h"
#include "pd3d/records.h"

constexpr int LENS_ELEMENTS = 5;
constexpr int ENV_TEXTURE_SIDE = 256;
constexpr int ENV_TABLE_SIZE = ENV_TEXTURE_SIDE * ENV_TEXTURE_SIDE;
constexpr int SHADOW_TEXTURE_SIDE = 512;
constexpr int ZSHADOW_SIDE = 256;
constexpr int REPORTED_TEXTURES = 32;

struct LensElement {
  int32_t size;
  uint32_t* pixels;
};

// The light that wanders over every bump map, in texels of the maps: position
// and velocity, shared by all BUMP objects and moved by each of their draws.
struct BumpLight {
  float x, y;
  float vx, vy;
};

struct Pd3dState {
  // The raster size, clip window, projection factor and current z-buffer live
  // in the rasterizer's state (raster.target, raster.clip, raster.projectionFactor).
  Matrix viewMatrix;
  Matrix savedMatrix;
  uint16_t* ownZBuffer;  // the engine's own z-buffer, allocated at start-up

  TextureSlot textures[TEXTURE_SLOTS];
  int32_t textureCount;
  int32_t envTexture;
  int32_t* envTable;  // ENV_TABLE_SIZE frame indices
  int32_t shadowTexture;

  LensElement lens[LENS_ELEMENTS];
  unsigned char* zShadowMask;  // ZSHADOW_SIDE^2 bytes
  uint16_t* zShadowDepth;      // ZSHADOW_SIDE^2 entries

  uint32_t randomState;
  BumpLight bumpLight;

  // What the loaders found wrong, for callers that name the file: the last
  // "- " message of a P3D load (without the dash), why the last texture load
  // gave no texture (or what its image reader warned of).
  char loadProblem[96];
  char textureProblem[160];
  // Face textures that cannot be read go to this sink (standard error when
  // its report is null), each name once per P3D file; check mode also keeps
  // the "- " lines off standard output.
  ProblemSink textureSink;
  int32_t quietLoads;
  char reportedTextures[REPORTED_TEXTURES][FACE_NAME_SIZE];
  int32_t reportedCount;
};

extern Pd3dState pd3dState;

// Back to the state before Pd3dInit (does not free anything).
void Pd3dStateReset();
