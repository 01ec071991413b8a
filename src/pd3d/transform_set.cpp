#include "pd3d/later_kinds.h"
#include "pd3d/matrix.h"
#include "pd3d/pd3d.h"
#include "pd3d/pipeline.h"

static void TransformModel(Mesh& mesh) {
  for (int32_t i = 0; i < mesh.vertexCount; ++i) TransformPoint(mesh.cameraVertices + i * 3, mesh.vertices + i * 3);
}

// Objects a set's other objects depend on come first: z-shadow maps and the
// positions that shadow links follow.
static void PrepareObject(pd3d_object& set, int32_t i) {
  SceneObject& object = set.objects[i];
  if (object.kind == KIND_ZSHADOW) {
    BuildZShadow(set, i);
  } else if (object.kind == KIND_SHADOW_LINK) {
    ShadowLinkData& link = *static_cast<ShadowLinkData*>(object.data);
    const float* followed = static_cast<const ShadowData*>(set.objects[link.link].data)->position;
    for (int c = 0; c < 3; ++c) link.position[c] = followed[c];
  }
}

static void TransformObject(SceneObject& object) {
  switch (object.kind) {
    case KIND_MODEL:
      TransformModel(MeshOf(object));
      break;
    case KIND_SHADOW: {
      ShadowData& shadow = *static_cast<ShadowData*>(object.data);
      TransformPoint(shadow.cameraPosition, shadow.position);
      break;
    }
    case KIND_SUN:
      SetSunWorldLight(*static_cast<SunData*>(object.data));
      break;
    default:
      break;
  }
}

void TransformSet(pd3d_object* set) {
  const int32_t count = ObjectCount(*set);
  for (int32_t i = 0; i < count; ++i) PrepareObject(*set, i);
  for (int32_t i = 0; i < count; ++i) TransformObject(set->objects[i]);
}
