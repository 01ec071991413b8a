// The pair frame, binding of a bone set's carried vertices into it, and the
// pair scales an animation hands to its bone set.

#include <cmath>

#include "pd3d/bone_frame.h"
#include "pd3d/bones.h"

// Chooses the angles so that the third column of the rotation equals d / length. For d = (0, 3,
// 0), rho is 1, alpha is -90 degrees and beta 0, which gives the column (0, 1, 0).
PairFrame PairFrameOf(const float* d, float length) {
  const float u[3] = {d[0] / length, d[1] / length, d[2] / length};
  // Rounding in the division can leave u.x just beyond 1, where asin would give NaN.
  const float ux = u[0] > 1.0f ? 1.0f : (u[0] < -1.0f ? -1.0f : u[0]);
  const float rho = std::sqrt(u[1] * u[1] + u[2] * u[2]);
  const float alpha = rho > 0.0f ? std::atan2(-u[1] / rho, u[2] / rho) : 0.0f;
  return PairFrame{alpha, std::asin(ux)};
}

// Gamma does not occur in the third column, so a roll turns the carried vertices about the segment
// without moving its direction.
void PairRotation(const PairFrame& frame, float gamma, float m[3][3]) {
  const float ca = std::cos(frame.alpha), sa = std::sin(frame.alpha);
  const float cb = std::cos(frame.beta), sb = std::sin(frame.beta);
  const float cg = std::cos(gamma), sg = std::sin(gamma);
  m[0][0] = cb * cg;
  m[0][1] = -cb * sg;
  m[0][2] = sb;
  m[1][0] = ca * sg + sa * sb * cg;
  m[1][1] = ca * cg - sa * sb * sg;
  m[1][2] = -sa * cb;
  m[2][0] = sa * sg - ca * sb * cg;
  m[2][1] = sa * cg + ca * sb * sg;
  m[2][2] = ca * cb;
}

// The cast relies on skin.object naming a MODEL object, as NumberSkinVertices ensures. The pointer
// leads into the mesh itself, and posing writes through it.
float* SkinVertexPosition(pd3d_object& set, const SkinVertex& skin) {
  Mesh& mesh = *static_cast<Mesh*>(set.objects[skin.object].data);
  return &mesh.vertices[static_cast<size_t>(skin.vertex) * 3];
}

// Has to run before the first EvalBoneAnim or PoseBoneSet, which overwrite the rest positions it
// reads. A vertex listed by two pairs keeps only the later pair's local coordinates.
void BindBoneSet(BoneSet& bones) {
  if (!bones.set) return;
  for (int32_t i = 0; i < bones.pairCount; ++i) {
    BonePair& pair = bones.pairs[i];
    const float* p = bones.bones[pair.boneA].position;
    const float* q = bones.bones[pair.boneB].position;
    const float d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);  // > 0: the reader refuses 0
    pair.scale = length;
    float r[3][3];
    PairRotation(PairFrameOf(d, length), 0.0f, r);
    for (int32_t v = 0; v < pair.vertexCount; ++v) {
      SkinVertex& skin = bones.skin[pair.vertices[v]];
      const float* at = SkinVertexPosition(*bones.set, skin);
      const float rel[3] = {at[0] - p[0], at[1] - p[1], at[2] - p[2]};
      // Dotting with the columns applies the transpose, which undoes the rotation. Dividing by
      // length makes a vertex halfway along a segment of length 2 get local z 0.5; posed at length
      // 3 it lies 1.5 along.
      for (int j = 0; j < 3; ++j)
        skin.local[j] = (r[0][j] * rel[0] + r[1][j] * rel[1] + r[2][j] * rel[2]) / length;
    }
  }
}

// Replaces the lengths BindBoneSet stored as scales, so it must run after it. Tracks match pairs
// by index.
void BindBoneAnim(BoneSet& bones, const BoneAnim& anim) {
  if (anim.pairTrackCount != bones.pairCount) return;
  for (int32_t i = 0; i < bones.pairCount; ++i) bones.pairs[i].scale = anim.pairTracks[i].scale;
}
