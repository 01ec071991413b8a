/*
 * Evaluates an object's six key channels and multiplies the resulting transforms along its parent
 * links into the engine's view matrix. PrepareObjectTracks must have run first, because evaluation
 * and ObjectEndTime read the key times and splines it fills.
 */
#include "pd3d/transform_chain.h"

#include "pd3d/matrix.h"
#include "pd3d/spline.h"

void PrepareObjectTracks(SceneObject& object) {
  const int32_t n = object.keyCount;
  if (n <= 0) return;
  // The times come first, since PrepareSpline reads them.
  KeyTimesFromDurations(n, object.durations, object.keyTimes);
  for (int c = 0; c < TRACK_CHANNELS; ++c)
    PrepareSpline(n, object.splines[c], object.keyTimes, object.keys[c]);
}

float ObjectEndTime(const SceneObject& object) {
  return object.keyCount > 0 ? object.keyTimes[object.keyCount - 1] : 0.0f;
}

void EvalObjectTracks(const SceneObject& object, float t, float* values) {
  for (int c = 0; c < TRACK_CHANNELS; ++c)
    values[c] = EvalSpline(object.keyCount, object.splines[c], object.keyTimes, object.keys[c], t);
}

int32_t ParentObject(const pd3d_object& set, int32_t objectIndex) {
  // The low 16 bits hold the parent's index; the tracks mark or an index outside the set means no
  // parent.
  const uint32_t parent = set.objects[objectIndex].linkWord & 0xFFFFu;
  if (parent == LINK_TRACKS_MARK || static_cast<int32_t>(parent) >= ObjectCount(set)) return -1;
  return static_cast<int32_t>(parent);
}

// The loader refuses parent links in a cycle; sets built in memory are held
// to the same bound here, so a cycle ends after one walk through the table.
int32_t RootObject(const pd3d_object& set, int32_t objectIndex) {
  const int32_t count = ObjectCount(set);
  for (int32_t steps = 0; steps < count; ++steps) {
    const int32_t parent = ParentObject(set, objectIndex);
    if (parent < 0) break;
    objectIndex = parent;
  }
  return objectIndex;
}

static void ApplyChain(const pd3d_object& set, int32_t i, float t, int32_t depth) {
  const int32_t parent = ParentObject(set, i);
  // Ancestors go first: for C under B under A the order is A, B, C. The depth limit ends the
  // recursion if the links form a cycle.
  if (parent >= 0 && depth < ObjectCount(set)) ApplyChain(set, parent, t, depth + 1);
  float v[TRACK_CHANNELS];
  EvalObjectTracks(set.objects[i], t, v);
  ObjectTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
}

static void ApplyInverseChain(const pd3d_object& set, int32_t i, float t, int32_t depth) {
  float v[TRACK_CHANNELS];
  EvalObjectTracks(set.objects[i], t, v);
  // Undoes the chain from the object outwards, C, B, A, with each track value negated.
  InverseObjectTransform(-v[0], -v[1], -v[2], -v[3], -v[4], -v[5]);
  const int32_t parent = ParentObject(set, i);
  if (parent >= 0 && depth < ObjectCount(set)) ApplyInverseChain(set, parent, t, depth + 1);
}

void ApplyObjectChain(const pd3d_object& set, int32_t objectIndex, float t) {
  ApplyChain(set, objectIndex, t, 0);
}

void ApplyInverseObjectChain(const pd3d_object& set, int32_t objectIndex, float t) {
  ApplyInverseChain(set, objectIndex, t, 0);
}
