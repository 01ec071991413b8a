// Sets of one MODEL object built in memory.

#include "pd3d/memory_set.h"

#include <cstring>

#include "core/stackheap.h"

namespace {

constexpr uint32_t SET_VERSION = 0x200;

// Returns null for a size of zero or less as well as for one past INT32_MAX, so a set asked for
// with no vertices or no faces fails to build. For example, 200,000,000 vertices need
// 2,400,000,000 bytes and are refused before the narrowing cast.
void* TakeZeroed(int64_t bytes) {
  if (bytes <= 0 || bytes > INT32_MAX) return nullptr;
  void* p = pmalloc(static_cast<int32_t>(bytes));
  if (p) std::memset(p, 0, static_cast<size_t>(bytes));
  return p;
}

void FreeBlock(void* p) {
  if (p) pfree(p);
}

// The table and the mesh of an empty one-MODEL set; null when memory ran out
// (then nothing is kept).
Mesh* TakeSetAndMesh(pd3d_object* set) {
  std::memset(set, 0, sizeof *set);
  std::memcpy(set->header, "PD3D", 4);
  SetHeaderWord(*set, 4, SET_VERSION);
  set->objects = static_cast<SceneObject*>(TakeZeroed(sizeof(SceneObject)));
  Mesh* mesh = set->objects ? static_cast<Mesh*>(TakeZeroed(sizeof(Mesh))) : nullptr;
  if (!mesh) {
    FreeBlock(set->objects);
    // Clearing the set leaves a null table pointer, so either free function can still be called on
    // it and does nothing.
    std::memset(set, 0, sizeof *set);
    return nullptr;
  }
  set->objects[0].kind = KIND_MODEL;
  set->objects[0].linkWord = NO_PARENT_LINK;
  set->objects[0].data = mesh;
  SetObjectCount(*set, 1);
  return mesh;
}

}  // namespace

int CreateSurfaceSet(pd3d_object* set, SurfaceSize size) {
  Mesh* mesh = TakeSetAndMesh(set);
  if (!mesh) return 0;
  // Widening before the multiplication keeps a large count from overflowing 32 bits before
  // TakeZeroed can check it.
  const int64_t vertexBytes = int64_t{size.vertices} * 3 * sizeof(float);
  mesh->vertices = static_cast<float*>(TakeZeroed(vertexBytes));
  mesh->cameraVertices = static_cast<float*>(TakeZeroed(vertexBytes));
  mesh->normals = static_cast<float*>(TakeZeroed(vertexBytes));
  mesh->faces = static_cast<Face*>(TakeZeroed(int64_t{size.faces} * sizeof(Face)));
  // One test covers all four requests: the mesh started zeroed and FreeBlock skips null, so
  // FreeSurfaceSet can release whichever arrays were obtained.
  if (!mesh->vertices || !mesh->cameraVertices || !mesh->normals || !mesh->faces) {
    FreeSurfaceSet(set);
    return 0;
  }
  mesh->vertexCount = size.vertices;
  mesh->faceCount = size.faces;
  return 1;
}

int CreateSharedSurfaceSet(pd3d_object* set, pd3d_object& front, int32_t faces) {
  Mesh* mesh = TakeSetAndMesh(set);
  if (!mesh) return 0;
  mesh->faces = static_cast<Face*>(TakeZeroed(int64_t{faces} * sizeof(Face)));
  if (!mesh->faces) {
    FreeSharedSurfaceSet(set);
    return 0;
  }
  const Mesh& shared = SurfaceMesh(front);
  // These pointers are borrowed: front keeps ownership, and a change to the vertices or normals
  // through either set shows in both.
  mesh->vertices = shared.vertices;
  mesh->cameraVertices = shared.cameraVertices;
  mesh->normals = shared.normals;
  mesh->vertexCount = shared.vertexCount;
  mesh->faceCount = faces;
  return 1;
}

void FreeSharedSurfaceSet(pd3d_object* set) {
  if (set->objects) {
    if (auto* mesh = static_cast<Mesh*>(set->objects[0].data)) {
      // Only the faces are freed, because the vertex arrays belong to front; FreeSurfaceSet here
      // would release them, and front would release them again.
      FreeBlock(mesh->faces);
      pfree(mesh);
    }
    pfree(set->objects);
  }
  std::memset(set, 0, sizeof *set);
}

void FreeSurfaceSet(pd3d_object* set) {
  if (set->objects) {
    if (auto* mesh = static_cast<Mesh*>(set->objects[0].data)) {
      // The arrays go before the mesh, and the mesh before the table, because each pointer is read
      // from the block freed after it.
      FreeBlock(mesh->vertices);
      FreeBlock(mesh->cameraVertices);
      FreeBlock(mesh->normals);
      FreeBlock(mesh->faces);
      pfree(mesh);
    }
    pfree(set->objects);
  }
  std::memset(set, 0, sizeof *set);
}
