#pragma once
// Vertex formats of the drivers: packing camera-space arrays into records,
// projection into screen records, window clipping and unpacking into the
// arrays a filler takes. Internal to the rasterizer.

#include "raster/clip.h"
#include "raster/fillers.h"

// Which per-vertex arrays a camera-space polygon carries besides x, y, z.
struct CameraInput {
  const float* camera = nullptr;
  const float* pairs = nullptr;
  const float* pairs2 = nullptr;
  const float* light = nullptr;
};

int CameraRecordSize(const CameraInput& in);

// Packs the arrays into records x, y, z, pair, pair2, light.
void PackCamera(const CameraInput& in, int n, float* dst);

enum class Form { Perspective, Affine, DepthBiased, DepthPlain };

// Projects camera records (x, y, z, pairs, [light]) with k floats into screen
// records of k floats (x, y, pairs, depth, [light]): pairs * 65536 (divided by
// z in the perspective form); depth 1/z (perspective), 2^34/z (affine, plain)
// or 2^34/(z + 16) (biased).
void Project(const float* src, int n, int k, bool light, Form form, float* dst);

// Screen-space polygon ready for a filler, split into its arrays.
struct ScreenPoly {
  int n = 0;
  float xy[CLIP_CAPACITY * 2];
  float uv[CLIP_CAPACITY * 2];
  float uv2[CLIP_CAPACITY * 2];
  float depth[CLIP_CAPACITY];
  float light[CLIP_CAPACITY];

  PolyVerts Verts() const { return {n, xy, uv, uv2, depth, light}; }
};

// Screen records (x, y, [pair], [pair2], [depth], [light]) into arrays.
void Unpack(const float* r, int n, int k, bool pair, bool pair2, bool depth, bool light, ScreenPoly& p);

// Window test and edge clips of screen records; *poly points at the result.
// Returns the count left to draw (0 for nothing).
int ClipScreen(float** poly, float** scratch, int n, int k);
