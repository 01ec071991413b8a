#include "pd3d/later_kinds.h"
#include "pd3d/pd3d.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/pipeline.h"
#include "pd3d/fixed_buffers.h"

// Pass 1: models, light maps, bump maps.
static void DrawBasePass(uint32_t* frame, pd3d_object& set, int32_t i) {
  SceneObject& object = set.objects[i];
  switch (object.kind) {
    case KIND_MODEL:
      DrawModel(frame, set, i);
      break;
    case KIND_SHADOW: {
      ShadowData& shadow = *static_cast<ShadowData*>(object.data);
      DrawLightMap(frame, set, i, shadow.target, shadow.position);
      break;
    }
    case KIND_SHADOW_LINK: {
      ShadowLinkData& link = *static_cast<ShadowLinkData*>(object.data);
      DrawLightMap(frame, set, link.link, link.target, link.position);
      break;
    }
    case KIND_BUMP:
      DrawBump(frame, set, *static_cast<BumpData*>(object.data));
      break;
    default:
      break;
  }
}

static void DrawZShadowPass(uint32_t* frame, pd3d_object& set, int32_t i) {
  if (set.objects[i].kind == KIND_ZSHADOW) DrawZShadow(frame, set, i);
}

static void DrawParticlePass(uint32_t* frame, pd3d_object& set, int32_t i) {
  if (set.objects[i].kind == KIND_PARTICLE) DrawParticles(frame, *static_cast<ParticleSystem*>(set.objects[i].data));
}

static void DrawSunPass(uint32_t* frame, pd3d_object& set, int32_t i) {
  if (set.objects[i].kind == KIND_SUN) DrawSunFlare(frame, *static_cast<SunData*>(set.objects[i].data));
}

static void DrawSpritePass(uint32_t* frame, pd3d_object& set, int32_t i) {
  if (set.objects[i].kind == KIND_MODEL && (ObjectFlags(set.objects[i]) & FACE_SPRITES)) DrawVertexSprites(frame, set, i);
}

// Faces of one overlay kind (bit 3 or bit 18) that are not face pairs.
static void DrawOverlayFaces(uint32_t* frame, Mesh& mesh, uint32_t bit) {
  if ((mesh.faces[0].flags & bit) == 0 || (mesh.faces[0].flags & FACE_MIRROR)) return;
  for (int32_t j = 0; j < mesh.faceCount; ++j) {
    const Face& face = mesh.faces[j];
    if ((face.flags & bit) && !(face.flags & FACE_MIRROR)) DrawTexturedFace(frame, mesh, face.texture, j, face.flags);
  }
}

// Pass 6: the late overlays, 50 % blends first, then saturating adds.
static void DrawOverlayPass(uint32_t* frame, pd3d_object& set, int32_t i) {
  if (set.objects[i].kind != KIND_MODEL || MeshOf(set.objects[i]).faceCount == 0) return;
  Mesh& mesh = MeshOf(set.objects[i]);
  DrawOverlayFaces(frame, mesh, FACE_HALF);
  DrawOverlayFaces(frame, mesh, FACE_ADD);
}

// Pass 7: objects that show the frame drawn so far through "$env$".
static void DrawReflectivePass(uint32_t* frame, pd3d_object& set, int32_t i) {
  SceneObject& object = set.objects[i];
  if (object.kind != KIND_MODEL || !(ObjectFlags(object) & FACE_REFLECTIVE)) return;
  RebuildEnvTexture(frame);
  Mesh& mesh = MeshOf(object);
  for (int32_t j = 0; j < mesh.faceCount; ++j) DrawTexturedFace(frame, mesh, pd3dState.envTexture, j, mesh.faces[j].flags);
}

using DrawPass = void (*)(uint32_t*, pd3d_object&, int32_t);

static constexpr DrawPass DRAW_PASSES[] = {DrawBasePass,   DrawZShadowPass, DrawParticlePass,  DrawSunPass,
                                           DrawSpritePass, DrawOverlayPass, DrawReflectivePass};
static_assert(sizeof DRAW_PASSES / sizeof DRAW_PASSES[0] == 7);

void DrawSet(uint32_t* frame, pd3d_object* set) {
  const int32_t count = ObjectCount(*set);
  for (DrawPass pass : DRAW_PASSES)
    for (int32_t i = 0; i < count; ++i) pass(frame, *set, i);
}
