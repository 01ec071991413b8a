// The hierarchical draw: a set whose key tracks play is transformed object by
// object through its parent chains at the animation time, then drawn with the
// passes of DrawSet. The kinds take part through their rows: a first sweep
// before anything moves (prepareAnimated), one with the view matrix at camera
// and object chain (transformAnimated, else transform), and after DrawSet the
// positions the sweeps moved are put back (restoreAnimated), so the set's data
// stay in object space between frames.
//
// Also here: how that draw moves the lights and shadows (the rows of SUN,
// SHADOW, SHADOW LINK and ZSHADOW point at these), since it is one algorithm.

#include "pd3d/animation.h"

#include "pd3d/matrix.h"
#include "pd3d/object_kinds.h"
#include "pd3d/pd3d.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/transform_chain.h"

namespace {

void CameraView(const float* camera) {
  BuildViewMatrix(camera[0], camera[1], camera[2], camera[3], camera[4], camera[5]);
}

void Save(const SetTime& at, int32_t objectIndex, const float* position) {
  for (int c = 0; c < 3; ++c) at.saved[objectIndex][c] = position[c];
}

void Restore(const SetTime& at, int32_t objectIndex, float* position) {
  for (int c = 0; c < 3; ++c) position[c] = at.saved[objectIndex][c];
}

// position := position through identity and the object's chain: from its
// own space into the set's.
void MoveIntoSet(const pd3d_object& set, int32_t objectIndex, float time, float* position) {
  pd3dState.viewMatrix = IdentityMatrix();
  ApplyObjectChain(set, objectIndex, time);
  TransformPoint(position, position);
}

}  // namespace

// The light's view follows its chain; its angles are taken back by the turn
// of the object its chain starts from while the depth map is built.
void PrepareZShadowAnimated(pd3d_object& set, int32_t objectIndex, const SetTime& at) {
  ZShadowData& z = *static_cast<ZShadowData*>(set.objects[objectIndex].data);
  float root[TRACK_CHANNELS];
  EvalObjectTracks(set.objects[RootObject(set, objectIndex)], at.time, root);
  Save(at, objectIndex, z.translation);
  MoveIntoSet(set, objectIndex, at.time, z.translation);
  float angles[3];
  for (int c = 0; c < 3; ++c) {
    angles[c] = z.angles[c];
    z.angles[c] -= root[3 + c];
  }
  BuildZShadowAnimated(set, objectIndex, at);
  for (int c = 0; c < 3; ++c) z.angles[c] = angles[c];
}

void RestoreZShadowAnimated(pd3d_object& set, int32_t objectIndex, const SetTime& at) {
  Restore(at, objectIndex, static_cast<ZShadowData*>(set.objects[objectIndex].data)->translation);
}

// The world light takes the sun where its chain puts it in the set.
void TransformSunAnimated(pd3d_object& set, int32_t objectIndex, const SetTime& at) {
  SunData& sun = *static_cast<SunData*>(set.objects[objectIndex].data);
  Save(at, objectIndex, sun.position);
  MoveIntoSet(set, objectIndex, at.time, sun.position);
  TransformSun(set, objectIndex);  // TransformSet's step: the world light
}

void RestoreSunAnimated(pd3d_object& set, int32_t objectIndex, const SetTime& at) {
  Restore(at, objectIndex, static_cast<SunData*>(set.objects[objectIndex].data)->position);
}

// The camera-space copy goes through chain and camera; the light itself is
// then taken into the space of the model it lights.
void TransformShadowAnimated(pd3d_object& set, int32_t objectIndex, const SetTime& at) {
  ShadowData& shadow = *static_cast<ShadowData*>(set.objects[objectIndex].data);
  Save(at, objectIndex, shadow.position);
  TransformShadow(set, objectIndex);  // TransformSet's step: the camera-space copy
  pd3dState.viewMatrix = IdentityMatrix();
  if (set.objects[shadow.target].kind == KIND_MODEL) ApplyInverseObjectChain(set, shadow.target, at.time);
  ApplyObjectChain(set, objectIndex, at.time);
  TransformPoint(shadow.position, shadow.position);
}

void RestoreShadowAnimated(pd3d_object& set, int32_t objectIndex, const SetTime& at) {
  Restore(at, objectIndex, static_cast<ShadowData*>(set.objects[objectIndex].data)->position);
}

// A link takes the resting position of the light it follows, moved by that
// light's chain into the space of the model the link lights.
void TransformShadowLinkAnimated(pd3d_object& set, int32_t objectIndex, const SetTime& at) {
  ShadowLinkData& link = *static_cast<ShadowLinkData*>(set.objects[objectIndex].data);
  const float* followed = link.link < objectIndex
                              ? at.saved[link.link]
                              : static_cast<const ShadowData*>(set.objects[link.link].data)->position;
  for (int c = 0; c < 3; ++c) link.position[c] = followed[c];
  pd3dState.viewMatrix = IdentityMatrix();
  ApplyInverseObjectChain(set, link.target, at.time);
  ApplyObjectChain(set, link.link, at.time);
  TransformPoint(link.position, link.position);
}

void DrawSetAnimated(uint32_t* frame, pd3d_object& set, float time, const float* camera) {
  const int32_t count = ObjectCount(set);
  if (count > ANIMATED_SET_MAX_OBJECTS) {
    TransformSet(&set);
    DrawSet(frame, &set);
    return;
  }
  float saved[ANIMATED_SET_MAX_OBJECTS][3];
  const SetTime at{time, camera, saved};
  for (int32_t i = 0; i < count; ++i)
    if (const AnimatedOp prepare = KindOps(set.objects[i].kind).prepareAnimated) prepare(set, i, at);
  for (int32_t i = 0; i < count; ++i) {
    CameraView(camera);
    ApplyObjectChain(set, i, time);
    const ObjectKindOps& ops = KindOps(set.objects[i].kind);
    if (ops.transformAnimated)
      ops.transformAnimated(set, i, at);
    else if (ops.transform)
      ops.transform(set, i);
  }
  CameraView(camera);
  DrawSet(frame, &set);
  for (int32_t i = 0; i < count; ++i)
    if (const AnimatedOp restore = KindOps(set.objects[i].kind).restoreAnimated) restore(set, i, at);
}
