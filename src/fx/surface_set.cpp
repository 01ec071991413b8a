#include "fx/surface_set.h"

#include <cstring>

#include "core/stackheap.h"

namespace {

constexpr uint32_t SET_VERSION = 0x200;
constexpr float WAVE_STEP = 0.02f;
constexpr float WAVE_DAMPING = 0.997f;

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
  const int64_t vertexBytes = int64_t{size.vertices} * 3 * sizeof(float);
  mesh->vertices = static_cast<float*>(TakeZeroed(vertexBytes));
  mesh->cameraVertices = static_cast<float*>(TakeZeroed(vertexBytes));
  mesh->normals = static_cast<float*>(TakeZeroed(vertexBytes));
  mesh->faces = static_cast<Face*>(TakeZeroed(int64_t{size.faces} * sizeof(Face)));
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

void SetGridFaces(Mesh& mesh, int32_t n, const GridLook& look) {
  Face* face = mesh.faces;
  for (int32_t r = 0; r + 1 < n; ++r)
    for (int32_t c = 0; c + 1 < n; ++c) {
      const int32_t w = c + r * n;
      const float c0 = look.sa * static_cast<float>(c), c1 = look.sa * static_cast<float>(c + 1);
      const float r0 = look.sb * static_cast<float>(r), r1 = look.sb * static_cast<float>(r + 1);
      const int32_t vertices[2][3] = {{w, w + 1, w + n}, {w + n, w + 1, w + n + 1}};
      const float rows[2][3] = {{c0, c1, c0}, {c0, c1, c1}};
      const float columns[2][3] = {{r0, r0, r1}, {r1, r0, r1}};
      for (int k = 0; k < 2; ++k, ++face) {
        std::memset(face, 0, sizeof *face);
        for (int v = 0; v < 3; ++v) {
          face->vertexIndex[v] = vertices[k][v];
          face->row[v] = rows[k][v];
          face->column[v] = columns[k][v];
        }
        std::strcpy(face->textureName, "standard");
        std::strcpy(face->secondName, "standard");
        face->texture = look.texture;
        face->secondTexture = look.secondTexture;
        face->flags = look.flags;
      }
    }
}

void WaveStep(WavePoint* field, int32_t n, bool holdBorder, const WaveDisplacement& out) {
  for (int32_t r = 0; r < n; ++r)
    for (int32_t c = 0; c < n; ++c) {
      WavePoint& a = field[r * n + c];
      if (c + 1 < n) {
        WavePoint& b = field[r * n + c + 1];
        const float d = b.height - a.height;
        a.velocity += d;
        b.velocity -= d;
      }
      if (r + 1 < n) {
        WavePoint& b = field[(r + 1) * n + c];
        const float d = b.height - a.height;
        a.velocity += d;
        b.velocity -= d;
      }
    }
  if (holdBorder)
    for (int32_t r = 0; r < n; ++r)
      for (int32_t c = 0; c < n; ++c)
        if (r == 0 || c == 0 || r == n - 1 || c == n - 1) field[r * n + c].height = 0.0f;
  for (int32_t i = 0; i < n * n; ++i) {
    WavePoint& p = field[i];
    out.vertices[3 * i + out.axis] = p.height + out.base;
    p.height += p.velocity * WAVE_STEP;
    p.velocity *= WAVE_DAMPING;
  }
}
