// SHADOW and SHADOW LINK: light maps looked up in the second texture of the
// model they light. A SHADOW carries its light; a SHADOW LINK reuses the
// light of another SHADOW for a second model. The second texture pairs of
// each vertex come from where it stands to the light, by the light's mode.

#include "pd3d/lightmap_shadow.h"

#include <cmath>

#include "core/vec3.h"
#include "pd3d/matrix.h"
#include "pd3d/object_kinds.h"
#include "pd3d/pd3d_state.h"

void TransformShadow(pd3d_object& set, int32_t objectIndex) {
  ShadowData& shadow = *static_cast<ShadowData*>(set.objects[objectIndex].data);
  TransformPoint(shadow.cameraPosition, shadow.position);
}

// A link follows its light: the loader made sure the link names a SHADOW.
void PrepareShadowLink(pd3d_object& set, int32_t objectIndex) {
  ShadowLinkData& link = *static_cast<ShadowLinkData*>(set.objects[objectIndex].data);
  const float* followed = static_cast<const ShadowData*>(set.objects[link.link].data)->position;
  for (int c = 0; c < 3; ++c) link.position[c] = followed[c];
}

void DrawShadowLightMap(uint32_t* frame, pd3d_object& set, int32_t objectIndex) {
  const ShadowData& shadow = *static_cast<const ShadowData*>(set.objects[objectIndex].data);
  DrawLightMap(frame, set, objectIndex, shadow.target, shadow.position);
}

void DrawShadowLinkLightMap(uint32_t* frame, pd3d_object& set, int32_t objectIndex) {
  const ShadowLinkData& link = *static_cast<const ShadowLinkData*>(set.objects[objectIndex].data);
  DrawLightMap(frame, set, link.link, link.target, link.position);
}

namespace {

// What the second pairs of one light map are computed from.
struct LightMapLight {
  const ShadowData* light;   // S: mode, factor, camera-space position
  const float* position;     // P, in the target's object space
  const ShadowData* second;  // J of the two-light map, or null
  float width, height;       // W2, H2: the second texture of the target's face 0
};

// Into the map: below 0 gives 0, at or past the side gives side - 1. A value
// that is not a number (a vertex on the light) counts as 0.
float ClampToSide(float value, float side) {
  if (!(value >= 0.0f)) return 0.0f;
  return value >= side ? side - 1.0f : value;
}

// Mode 4: how much the view ray reflected at the vertex points at the light.
float ReflectedPair(const LightMapLight& l, const float* v, const float* p, const float* n) {
  const float length = std::sqrt(Dot3(p, p));
  const float e[3] = {p[0] / length, p[1] / length, p[2] / length};
  const float en = Dot3(e, n);
  const float r[3] = {e[0] - 2.0f * en * n[0], e[1] - 2.0f * en * n[1], e[2] - 2.0f * en * n[2]};
  const float* s = l.light->cameraPosition;
  const float toLight[3] = {s[0] - p[0], s[1] - p[1], s[2] - p[2]};
  float c = Dot3(r, toLight) / Distance3(v, l.position);
  if (c < 0.0f) c = 0.0f;
  return (1.0f - c) * l.width;
}

void SecondPair(const LightMapLight& l, const float* v, const float* p, const float* n, float* pair) {
  const float* at = l.position;
  const float k = l.light->factor;
  if (l.second) {
    pair[0] = l.width - Distance3(v, l.second->position) * l.second->factor;
    pair[1] = Distance3(v, at) * k;
  } else {
    switch (l.light->mode) {
      case 0:
        pair[0] = (v[0] - at[0]) * k, pair[1] = (v[2] - at[2]) * k;
        break;
      case 1:
        pair[0] = (v[0] - at[0]) * k, pair[1] = (v[1] - at[1]) * k;
        break;
      case 2:
        pair[0] = (v[1] - at[1]) * k, pair[1] = (v[2] - at[2]) * k;
        break;
      case 3:
        pair[0] = 1.0f, pair[1] = Distance3(v, at) * k;
        break;
      default:
        pair[0] = 1.0f, pair[1] = ReflectedPair(l, v, p, n);
        break;
    }
  }
  pair[0] = ClampToSide(pair[0], l.width);
  pair[1] = ClampToSide(pair[1], l.height);
}

void DrawLitFace(uint32_t* frame, Mesh& mesh, int32_t faceIndex, const LightMapLight& l) {
  const Face& face = mesh.faces[faceIndex];
  const TextureSlot& first = DrawableTexture(face.texture);
  const TextureSlot& map = pd3dState.textures[face.secondTexture];
  if (!MapCoversFiller(map, face.flags)) return;  // the fillers would read past the map
  float camera[9], pairs[6], pairs2[6];
  FaceCameraVertices(mesh, face, camera);
  FacePairs(mesh, face, face.flags, 0, 1, first.width, first.height, pairs);
  for (int k = 0; k < 3; ++k) {
    const int32_t index = face.vertexIndex[k];
    SecondPair(l, mesh.vertices + index * 3, mesh.cameraVertices + index * 3, mesh.normals + index * 3,
               pairs2 + k * 2);
  }
  PolyTwoMap(frame, 3, camera, pairs, pairs2, {first.pixels, first.width, first.height},
             {map.pixels, map.width, map.height}, face.flags);
}

// The SHADOW whose target is the light (the last such counts): the second
// light of a two-light map.
const ShadowData* SecondLight(const pd3d_object& set, int32_t lightIndex) {
  const ShadowData* second = nullptr;
  for (int32_t j = 0; j < ObjectCount(set); ++j) {
    const SceneObject& object = set.objects[j];
    if (object.kind == KIND_SHADOW && static_cast<const ShadowData*>(object.data)->target == lightIndex)
      second = static_cast<const ShadowData*>(object.data);
  }
  return second;
}

}  // namespace

void DrawLightMap(uint32_t* frame, pd3d_object& set, int32_t lightIndex, int32_t target,
                  const float* lightPosition) {
  const ShadowData& light = *static_cast<const ShadowData*>(set.objects[lightIndex].data);
  if (set.objects[light.target].kind != KIND_MODEL || set.objects[target].kind != KIND_MODEL) return;
  Mesh& mesh = MeshOf(set.objects[target]);
  if (mesh.faceCount == 0) return;
  const TextureSlot& map = pd3dState.textures[mesh.faces[0].secondTexture];
  LightMapLight l{&light, lightPosition, SecondLight(set, lightIndex), static_cast<float>(map.width),
                  static_cast<float>(map.height)};
  if (!l.second && light.mode == 4 && !(mesh.faces[0].flags & FACE_ENVMAP)) ComputeVertexNormals(mesh);
  for (int32_t j = 0; j < mesh.faceCount; ++j) DrawLitFace(frame, mesh, j, l);
}
