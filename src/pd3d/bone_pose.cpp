// Posing: an animation evaluated at a time into the bone set's bone positions
// and pair angles, and the carried vertices rewritten from them.

#include <cmath>

#include "pd3d/bone_frame.h"
#include "pd3d/bones.h"
#include "pd3d/spline.h"

static float Eval(int32_t n, const SplineChannel& c, float t) {
  return EvalSpline(n, c.splines, c.times, c.values, t);
}

void EvalBoneAnim(BoneSet& bones, const BoneAnim& anim, float t) {
  if (!bones.set || anim.boneTrackCount != bones.boneCount || anim.pairTrackCount != bones.pairCount) return;
  if (t > anim.duration) t = anim.duration;
  if (t < 0.0f) t = 0.0f;
  for (int32_t i = 0; i < bones.boneCount; ++i) {
    const BoneTrack& track = anim.boneTracks[i];
    float* position = bones.bones[i].position;
    position[0] = Eval(track.keyCount, track.x, t);
    position[1] = Eval(track.keyCount, track.y, t);
    position[2] = Eval(track.keyCount, track.z, t);
  }
  for (int32_t i = 0; i < bones.pairCount; ++i) {
    const PairTrack& track = anim.pairTracks[i];
    bones.pairs[i].angleA = Eval(track.keyCount, track.a, t);
    bones.pairs[i].angleB = Eval(track.keyCount, track.b, t);
  }
}

// The roll about the segment: the up direction from the angles A and B, made
// normal to d; false when d has no length or the up direction lies along it.
static bool Roll(const BonePair& pair, const float* d, const PairFrame& frame, float* gamma) {
  const float cb = std::cos(pair.angleB);
  float w[3] = {cb * std::cos(pair.angleA), std::sin(pair.angleB), std::sin(pair.angleA) * cb};
  const float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  const float along = (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd;
  for (int j = 0; j < 3; ++j) w[j] -= d[j] * along;
  const float ww = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
  if (!(ww > 1e-12f)) return false;  // w was of unit length: this is parallel, or not a number
  const float inv = 1.0f / std::sqrt(ww);
  for (float& x : w) x *= inv;
  float c = std::cos(frame.alpha) * w[1] + std::sin(frame.alpha) * w[2];
  c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
  *gamma = (w[0] >= 0.0f ? -std::acos(c) : std::acos(c)) + pair.rollOffset;
  return true;
}

void PoseBoneSet(BoneSet& bones) {
  if (!bones.set) return;
  for (int32_t i = 0; i < bones.pairCount; ++i) {
    const BonePair& pair = bones.pairs[i];
    const float* p = bones.bones[pair.boneA].position;
    const float* q = bones.bones[pair.boneB].position;
    const float d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(length > 0.0f) || !std::isfinite(length)) continue;
    const PairFrame frame = PairFrameOf(d, length);
    float gamma;
    if (!Roll(pair, d, frame, &gamma)) continue;
    float m[3][3];
    PairRotation(frame, gamma, m);
    for (float* row : m) {
      row[0] *= pair.scale;
      row[1] *= pair.scale;
      row[2] *= length;
    }
    for (int32_t v = 0; v < pair.vertexCount; ++v) {
      const SkinVertex& skin = bones.skin[pair.vertices[v]];
      float* out = SkinVertexPosition(*bones.set, skin);
      for (int j = 0; j < 3; ++j)
        out[j] = m[j][0] * skin.local[0] + m[j][1] * skin.local[1] + m[j][2] * skin.local[2] + p[j];
    }
  }
}
