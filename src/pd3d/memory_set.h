#pragma once
// Sets of one MODEL object built in memory (header "PD3D", version 0x200, no
// key tracks, no parent) whose mesh the owner fills: the effects' surfaces
// and the blob.
//
// The owner keeps the textures its faces name: FreeSurfaceSet gives back only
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
