// ZSHADOW: a shadow map rendered from a light's view, then the bit-20 models
// drawn darkened where the map holds something nearer to the light.

#include "pd3d/zshadow.h"

#include <cmath>

#include "core/stackheap.h"
#include "pd3d/matrix.h"
#include "pd3d/object_kinds.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/transform_chain.h"
#include "pd3d/viewport.h"
#include "raster/raster.h"

namespace {

bool TakesPart(const SceneObject& object) {
  return object.kind == KIND_MODEL && (ObjectFlags(object) & FACE_ZSHADOW);
}

// The three per-vertex buffers of a model, made on first use; false when
// the heap has no room (the model then takes no part in this map).
bool EntryReady(ZShadowEntry& entry, int32_t vertexCount) {
  if (entry.inUse) return true;
  const int32_t bytes = (vertexCount > 0 ? vertexCount : 1) * 4;
  float* x = static_cast<float*>(pmalloc(bytes));
  float* y = x ? static_cast<float*>(pmalloc(bytes)) : nullptr;
  float* depth = y ? static_cast<float*>(pmalloc(bytes)) : nullptr;
  if (!depth) {
    if (y) pfree(y);
    if (x) pfree(x);
    return false;
  }
  entry = {1, x, y, depth};
  return true;
}

float ToMap(float coordinate) {
  const float v = coordinate + static_cast<float>(ZSHADOW_SIDE / 2);
  return v < 0.0f ? 0.0f : (v > static_cast<float>(ZSHADOW_SIDE) ? static_cast<float>(ZSHADOW_SIDE) : v);
}

// The model's vertices, already in the light's camera space, drawn into the
// depth map face by face; each vertex keeps where it fell and how far it was.
void RenderDepths(Mesh& mesh, ZShadowEntry& entry) {
  int16_t* map = reinterpret_cast<int16_t*>(pd3dState.zShadowDepth);
  for (int32_t f = 0; f < mesh.faceCount; ++f) {
    const Face& face = mesh.faces[f];
    float camera[9], xy[6], depth[3];
    FaceCameraVertices(mesh, face, camera);
    PolyDepth(map, 3, camera, xy, depth);
    for (int k = 0; k < 3; ++k) {
      const int32_t v = face.vertexIndex[k];
      entry.lightX[v] = ToMap(xy[2 * k]);
      entry.lightY[v] = ToMap(xy[2 * k + 1]);
      entry.lightDepth[v] = std::trunc(depth[k]);
    }
  }
}

// Draws into the depth map from the light's view. The raster target, clip
// window and projection factor are the light's while it runs. lightView sets
// the view matrix for model j (the light's view, or that and j's chain).
template <class LightView>
void BuildDepthMap(pd3d_object& set, ZShadowData& z, LightView lightView) {
  const RasterState frameRaster = raster;
  SetViewport(ZSHADOW_SIDE, ZSHADOW_SIDE);
  raster.projectionFactor = z.parameter * static_cast<float>(ZSHADOW_SIDE / 2);
  for (int32_t i = 0; i < ZSHADOW_SIDE * ZSHADOW_SIDE; ++i) pd3dState.zShadowDepth[i] = 0;
  const int32_t count = ObjectCount(set);
  for (int32_t j = 0; j < count && j < ZSHADOW_ENTRIES; ++j) {
    if (!TakesPart(set.objects[j])) continue;
    Mesh& mesh = MeshOf(set.objects[j]);
    if (!EntryReady(z.entries[j], mesh.vertexCount)) continue;
    lightView(j);
    TransformModel(set, j);
    RenderDepths(mesh, z.entries[j]);
  }
  raster = frameRaster;
}

void LightView(const ZShadowData& z) {
  BuildViewMatrix(z.translation[0], z.translation[1], z.translation[2], z.angles[0], z.angles[1],
                  z.angles[2]);
}

}  // namespace

void BuildZShadow(pd3d_object& set, int32_t objectIndex) {
  ZShadowData& z = *static_cast<ZShadowData*>(set.objects[objectIndex].data);
  SaveMatrix();
  LightView(z);
  BuildDepthMap(set, z, [](int32_t) {});
  RestoreMatrix();
}

void BuildZShadowAnimated(pd3d_object& set, int32_t objectIndex, const SetTime& at) {
  ZShadowData& z = *static_cast<ZShadowData*>(set.objects[objectIndex].data);
  BuildDepthMap(set, z, [&](int32_t j) {
    LightView(z);
    ApplyObjectChain(set, j, at.time);
  });
}

void DrawZShadow(uint32_t* frame, pd3d_object& set, int32_t objectIndex) {
  ZShadowData& z = *static_cast<ZShadowData*>(set.objects[objectIndex].data);
  const ShadowMapRef maps{reinterpret_cast<const int16_t*>(pd3dState.zShadowDepth), pd3dState.zShadowMask,
                          ZSHADOW_SIDE, ZSHADOW_SIDE};
  const int32_t count = ObjectCount(set);
  for (int32_t j = 0; j < count && j < ZSHADOW_ENTRIES; ++j) {
    const ZShadowEntry& entry = z.entries[j];
    if (!TakesPart(set.objects[j]) || !entry.inUse) continue;
    Mesh& mesh = MeshOf(set.objects[j]);
    for (int32_t f = 0; f < mesh.faceCount; ++f) {
      const Face& face = mesh.faces[f];
      const TextureSlot& t = DrawableTexture(face.texture);
      float camera[9], pairs[6], pairs2[6], depths[3];
      FaceCameraVertices(mesh, face, camera);
      FacePairs(mesh, face, face.flags, 0, 1, t.width, t.height, pairs);
      for (int k = 0; k < 3; ++k) {
        const int32_t v = face.vertexIndex[k];
        pairs2[2 * k] = entry.lightY[v];
        pairs2[2 * k + 1] = entry.lightX[v];
        depths[k] = entry.lightDepth[v];
      }
      PolyShadowed(frame, 3, camera, pairs, pairs2, depths, {t.pixels, t.width, t.height}, maps);
    }
  }
}
