#pragma once
// Surfaces the effects build in memory and draw themselves (sets of
// pd3d/memory_set.h), and the square grids of the wave surfaces with their
// wave field.

#include <cstdint>

#include "pd3d/memory_set.h"

// The faces of an n x n vertex grid (vertex row r, column c at r n + c): for
// each cell, rows outer, columns inner, (w, w + 1, w + n) and
// (w + n, w + 1, w + n + 1) with w = r n + c, all with the given textures and
// flags, and texel coordinates from the steps sa along the columns and sb
// along the rows.
struct GridLook {
  int32_t texture;
  int32_t secondTexture;
  uint32_t flags;
  float sa, sb;
};
void SetGridFaces(Mesh& mesh, int32_t n, const GridLook& look);
constexpr int32_t GridFaceCount(int32_t n) { return 2 * (n - 1) * (n - 1); }

// One grid vertex of a wave field.
struct WavePoint {
  float height;
  float velocity;
};

// Where a wave field moves its mesh: the coordinate axis (0 x, 1 y, 2 z) of
// every vertex set to height + base.
struct WaveDisplacement {
  float* vertices;
  int32_t axis;
  float base;
};

// One fixed step of an n x n field: every velocity gains the heights of its
// row and column neighbours less its own; with holdBorder the border heights
// are then 0; each vertex is displaced by its height, which then moves by
// velocity x 0.02 while the velocity is damped by 0.997.
void WaveStep(WavePoint* field, int32_t n, bool holdBorder, const WaveDisplacement& out);
