#pragma once
// Key tracks of scene objects and the transform chain through their parents.
//
// An object of a version-0x200 set may carry six channels (x, y, z, a, b, c)
// of keyCount keys and a parent link. Its chain at time t maps its local
// coordinates through all its ancestors into the space the view matrix held
// before: parent's chain first, then the object's own transform
// (ObjectTransform of its tracks' values). The inverse chain maps the other
// way, from that space into the object's local space. Both act on the
// engine's view matrix (pd3d/matrix.h), like ObjectTransform.
//
// Used by the hierarchical draw of a playing set, the lights and shadows that
// follow animated objects, and the cloth.

#include <cstdint>

#include "pd3d/records.h"

// Key times from the durations and the six splines (StartP3D runs it for
// every object of the set). Nothing for an object without keys.
void PrepareObjectTracks(SceneObject& object);
// The last key time, 0 for an object without keys (after PrepareObjectTracks).
float ObjectEndTime(const SceneObject& object);
// x, y, z, a, b, c of the object at t; all 0 for an object without keys.
void EvalObjectTracks(const SceneObject& object, float t, float* values);

// The parent's index, or -1 for an object without a parent.
int32_t ParentObject(const pd3d_object& set, int32_t objectIndex);
// The ancestor without a parent (the object itself when it has none).
int32_t RootObject(const pd3d_object& set, int32_t objectIndex);

// view matrix := chain(objectIndex, t) x view matrix.
void ApplyObjectChain(const pd3d_object& set, int32_t objectIndex, float t);
// view matrix := inverse chain(objectIndex, t) x view matrix.
void ApplyInverseObjectChain(const pd3d_object& set, int32_t objectIndex, float t);
