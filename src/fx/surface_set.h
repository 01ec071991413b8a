#pragma once
// Surfaces the effects build in memory and draw themselves: a set of one
// MODEL object (header "PD3D", version 0x200, no key tracks, no parent)
// whose mesh the effect fills, and the square grids of the wave surfaces
// with their wave field.
//
// The effect owns the textures its faces name: FreeSurfaceSet gives back only
// memory (FreeSet, which also releases one reference per face and texture,
// suits a set that took its references per face).

#include <cstdint>

#include "pd3d/records.h"

struct SurfaceSize {
  int32_t vertices;  // room in each of the three vertex arrays; also the vertex count
  int32_t faces;     // room in the face array; also the face count
};

// Takes the object table, the mesh and its arrays (zeroed). 1, or 0 with
// everything given back and the set empty.
int CreateSurfaceSet(pd3d_object* set, SurfaceSize size);
// Frees the vertex arrays, the faces, the mesh and the table; the set is empty after.
void FreeSurfaceSet(pd3d_object* set);
inline Mesh& SurfaceMesh(pd3d_object& set) { return *static_cast<Mesh*>(set.objects[0].data); }

// A second set over the vertex arrays of another (a two-sided surface's back):
// its own table, mesh and faces (zeroed), the vertex, camera-space and normal
// arrays those of front, vertex count front's. 1, or 0 with nothing kept.
// Free it with FreeSharedSurfaceSet before front.
int CreateSharedSurfaceSet(pd3d_object* set, pd3d_object& front, int32_t faces);
void FreeSharedSurfaceSet(pd3d_object* set);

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
