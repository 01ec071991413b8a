/*
 * Finds, for each skin vertex that no pair lists, the auto pair whose bind segment passes closest,
 * and derives the rest angles of a segment from its frame. Carrying edits the bone file in place,
 * so its pairs and bone positions must be filled in first. The angle computation is independent
 * and needs just two points.
 */
#include "carry.h"

#include <cmath>
#include <set>

#include "pd3d/bone_frame.h"

namespace {

float SegmentDistance2(const float* v, const float* p, const float* q) {
  float d[3], r[3];
  float dd = 0, rd = 0;
  for (int j = 0; j < 3; ++j) {
    d[j] = q[j] - p[j];
    r[j] = v[j] - p[j];
    dd += d[j] * d[j];
    rd += r[j] * d[j];
  }
  // A segment of zero length has dd = 0; s = 0 then measures to p instead of dividing by zero.
  float s = dd > 0 ? rd / dd : 0;
  s = s < 0 ? 0 : (s > 1 ? 1 : s);
  float e = 0;
  for (int j = 0; j < 3; ++j) {
    const float x = r[j] - s * d[j];
    e += x * x;
  }
  return e;
}

}  // namespace

void CarryByNearestSegment(BonOutFile& file, const std::vector<int32_t>& autoPairs,
                           const std::vector<float>& skin) {
  if (autoPairs.empty()) return;
  // Gathered from all pairs, so a vertex listed explicitly stays with its pair alone.
  std::set<int32_t> listed;
  for (const BonOutPair& pair : file.pairs) listed.insert(pair.vertices.begin(), pair.vertices.end());
  const int32_t count = static_cast<int32_t>(skin.size() / 3);
  for (int32_t v = 0; v < count; ++v) {
    if (listed.count(v)) continue;
    int32_t best = autoPairs.front();
    float bestDistance = INFINITY;
    for (int32_t i : autoPairs) {
      const BonOutPair& pair = file.pairs[static_cast<size_t>(i)];
      const float e = SegmentDistance2(&skin[static_cast<size_t>(v) * 3], file.bones[pair.boneA].position,
                                       file.bones[pair.boneB].position);
      if (e < bestDistance) {
        bestDistance = e;
        best = i;
      }
    }
    file.pairs[static_cast<size_t>(best)].vertices.push_back(v);
  }
}

void RestAngles(const float* p, const float* q, float* angleA, float* angleB) {
  const float d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const PairFrame frame = PairFrameOf(d, length);
  // The frame's y axis at rest is (0, cos alpha, sin alpha); the up direction
  // is (cos B cos A, sin B, sin A cos B).
  const float up[3] = {0.0f, std::cos(frame.alpha), std::sin(frame.alpha)};
  // The clamp keeps asin in its domain. As up has no x part, A is a quarter turn either way: alpha
  // = 30 degrees gives up (0, 0.866, 0.5), hence B = 60 and A = 90 degrees.
  const float y = up[1] > 1.0f ? 1.0f : (up[1] < -1.0f ? -1.0f : up[1]);
  *angleB = std::asin(y);
  *angleA = up[2] > 0.0f ? 1.5707963f : (up[2] < 0.0f ? -1.5707963f : 0.0f);
}
