/*
 * Draws the other models of a set as mirrored in the plane of one face. The plane is taken in
 * camera space, each model's vertices are reflected into a scratch array, and its faces then go to
 * the rasteriser with a depth buffer of their own. The camera-space vertices of the mirror and of
 * the models must be up to date beforehand, because they are only read here.
 */
#include <cstring>

#include "core/stackheap.h"
#include "pd3d/pd3d.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/pipeline.h"
#include "raster/raster.h"

static constexpr int32_t REFLECTED_VERTEX_LIMIT = 30000;

struct Mirror {
  float p0[3];
  float normal[3];  // (P1 - P0) x (P2 - P0), not normalised
  float normalSquare;
};

static Mirror MirrorOfFace(const Mesh& mesh, const Face& face) {
  Mirror m;
  float camera[9];
  FaceCameraVertices(mesh, face, camera);
  const float e1[3] = {camera[3] - camera[0], camera[4] - camera[1], camera[5] - camera[2]};
  const float e2[3] = {camera[6] - camera[0], camera[7] - camera[1], camera[8] - camera[2]};
  m.normal[0] = e1[1] * e2[2] - e1[2] * e2[1];
  m.normal[1] = e1[2] * e2[0] - e1[0] * e2[2];
  m.normal[2] = e1[0] * e2[1] - e1[1] * e2[0];
  for (int c = 0; c < 3; ++c) m.p0[c] = camera[c];
  m.normalSquare = m.normal[0] * m.normal[0] + m.normal[1] * m.normal[1] + m.normal[2] * m.normal[2];
  return m;
}

// Mirrors every camera-space vertex of the mesh in the plane; flag 1 marks a
// vertex on the side the normal points to.
static void ReflectVertices(const Mirror& m, const Mesh& mesh, float* reflected, unsigned char* front) {
  for (int32_t i = 0; i < mesh.vertexCount; ++i) {
    const float* v = mesh.cameraVertices + i * 3;
    // Dividing by the squared length makes up for the unnormalised normal without a square root.
    // With normal (0, 0, 2), p0 at the origin and v = (1, 0, 3), t is 6 / 4 = 1.5 and z becomes 3
    // - 2 * 1.5 * 2 = -3.
    const float t =
        ((v[0] - m.p0[0]) * m.normal[0] + (v[1] - m.p0[1]) * m.normal[1] + (v[2] - m.p0[2]) * m.normal[2]) /
        m.normalSquare;
    for (int c = 0; c < 3; ++c) reflected[i * 3 + c] = v[c] - 2.0f * t * m.normal[c];
    front[i] = t > 0.0f ? 1 : 0;
  }
}

static void DrawReflectedFaces(uint32_t* frame, const Mesh& mesh, const float* reflected,
                               const unsigned char* front) {
  for (int32_t f = 0; f < mesh.faceCount; ++f) {
    const Face& face = mesh.faces[f];
    const int32_t* index = face.vertexIndex;
    if (face.flags & FACE_MIRROR) continue;
    // A face that crosses the plane is kept whole: one corner on the plane or behind it is enough.
    if (front[index[0]] && front[index[1]] && front[index[2]]) continue;
    const TextureSlot& t = DrawableTexture(face.texture);
    float pairs[6], camera[9], reversedPairs[6];
    FacePairs(mesh, face, face.flags, 0, 1, t.width, t.height, pairs);
    for (int k = 0; k < 3; ++k) {
      // Reflection reverses the winding, so the corners go out as 2, 1, 0 to restore it, each with
      // its own texture pair.
      const int from = 2 - k;
      std::memcpy(camera + k * 3, reflected + index[from] * 3, 12);
      reversedPairs[k * 2] = pairs[from * 2];
      reversedPairs[k * 2 + 1] = pairs[from * 2 + 1];
    }
    DispatchFace(frame, 3, camera, reversedPairs, {t.pixels, t.width, t.height}, face.flags);
  }
}

void DrawPairReflection(uint32_t* frame, pd3d_object& set, int32_t objectIndex, int32_t faceIndex) {
  const Mesh& mesh = MeshOf(set.objects[objectIndex]);
  const Mirror mirror = MirrorOfFace(mesh, mesh.faces[faceIndex]);
  if (!(mirror.normalSquare > 0.0f)) return;  // a degenerate face mirrors nothing
  const int32_t pixels = raster.target.rasterWidth * raster.target.rasterHeight;
  uint16_t* depth = static_cast<uint16_t*>(pmalloc(pixels * 2));
  float* reflected = static_cast<float*>(pmalloc(REFLECTED_VERTEX_LIMIT * 12));
  unsigned char* front = static_cast<unsigned char*>(pmalloc(REFLECTED_VERTEX_LIMIT));
  if (depth && reflected && front) {
    std::memset(depth, 0x7F, static_cast<size_t>(pixels) * 2);
    uint16_t* saved = CurrentDepthBuffer();
    SetDepthBuffer(depth);
    const int32_t count = ObjectCount(set);
    for (int32_t k = 0; k < count; ++k) {
      SceneObject& other = set.objects[k];
      if (k == objectIndex || other.kind != KIND_MODEL) continue;
      const Mesh& otherMesh = MeshOf(other);
      // The scratch arrays are sized once and reused for each model, so a larger mesh is left out
      // of the reflection instead of overrunning them.
      if (otherMesh.vertexCount > REFLECTED_VERTEX_LIMIT) continue;
      ReflectVertices(mirror, otherMesh, reflected, front);
      DrawReflectedFaces(frame, otherMesh, reflected, front);
    }
    // Must come before depth is freed, or the rasteriser would keep a pointer to released memory.
    SetDepthBuffer(saved);
  }
  if (front) pfree(front);
  if (reflected) pfree(reflected);
  if (depth) pfree(depth);
}
