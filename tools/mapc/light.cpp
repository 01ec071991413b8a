#include "light.h"

#include <algorithm>
#include <cmath>

namespace {

// Distances within this of a plane count as on it.
constexpr double ON_PLANE = 1e-3;

// The segment against the subtree of a node; a child value <= 0 is the leaf
// ~value, leaf 0 solid.
bool SegmentOpen(const CompiledMap& map, int32_t node, const double* start, const double* b) {
  double a[3] = {start[0], start[1], start[2]}, m[3];
  for (;;) {
    const MapNode& n = map.nodes[static_cast<size_t>(node)];
    const MapPlane& p = map.planes[static_cast<size_t>(n.plane)];
    const double da = a[p.axis] - p.dist, db = b[p.axis] - p.dist;
    const bool front = da > -ON_PLANE && db > -ON_PLANE, back = da < ON_PLANE && db < ON_PLANE;
    int32_t next;
    if (front && back) {
      // Along the plane itself: open when either side is.
      for (int32_t c : n.children)
        if (c <= 0 ? ~c != 0 : SegmentOpen(map, c, a, b)) return true;
      return false;
    }
    if (front || back) {
      next = n.children[front ? 0 : 1];
    } else {
      const double t = da / (da - db);
      for (int k = 0; k < 3; ++k) m[k] = a[k] + (b[k] - a[k]) * t;
      const int32_t first = n.children[da > 0 ? 0 : 1];
      if (first <= 0 ? ~first == 0 : !SegmentOpen(map, first, a, m)) return false;
      next = n.children[db > 0 ? 0 : 1];
      std::copy(m, m + 3, a);
    }
    if (next <= 0) return ~next != 0;
    node = next;
  }
}

// The world point of surface position (s, t): each texture axis is a signed
// unit axis of the map.
void SurfacePoint(const MapFace& face, const LightGrid& g, double s, double t, double* p) {
  p[face.axis] = face.dist;
  for (int c = 0; c < 3; ++c) {
    if (c == face.axis) continue;
    if (g.sAxis[c] != 0) p[c] = s / g.sAxis[c];
    if (g.tAxis[c] != 0) p[c] = t / g.tAxis[c];
    // Samples past the face's edge (its extent is rounded out to 16) take
    // the light of the nearest point of the face.
    p[c] = std::clamp(p[c], static_cast<double>(face.lo[c]), static_cast<double>(face.hi[c]));
  }
}

// Squared distance from the light to the face's rectangle.
double DistanceToFace2(const MapFace& face, const float* origin) {
  double d2 = 0;
  for (int c = 0; c < 3; ++c) {
    const double v = origin[c];
    const double gap = v < face.lo[c] ? face.lo[c] - v : v > face.hi[c] ? v - face.hi[c] : 0.0;
    d2 += gap * gap;
  }
  return d2;
}

}  // namespace

bool SegmentIsOpen(const CompiledMap& map, const double* a, const double* b) {
  if (map.nodes.empty()) return false;
  return SegmentOpen(map, 0, a, b);
}

std::vector<unsigned char> LightFace(const Level& level, const CompiledMap& map, const MapFace& face,
                                     const LightGrid& grid) {
  const size_t count = static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows);
  if (level.lights.empty()) return std::vector<unsigned char>(count, UNLIT_LEVEL_SAMPLE);
  // Only lights on the open side of the face and within reach of it.
  std::vector<const LevelLight*> reaching;
  for (const LevelLight& l : level.lights) {
    const double above = (l.origin[face.axis] - face.dist) * face.facing;
    if (above <= 0) continue;
    if (DistanceToFace2(face, l.origin) >= static_cast<double>(l.radius) * l.radius) continue;
    reaching.push_back(&l);
  }
  std::vector<float> sum(count, 0.0f);
  for (int32_t j = 0; j < grid.rows; ++j)
    for (int32_t k = 0; k < grid.columns; ++k) {
      double p[3];
      SurfacePoint(face, grid, grid.minsS + 16.0 * k, grid.minsT + 16.0 * j, p);
      double total = 0;
      for (const LevelLight* l : reaching) {
        double to[3], d2 = 0;
        for (int c = 0; c < 3; ++c) {
          to[c] = l->origin[c];
          d2 += (to[c] - p[c]) * (to[c] - p[c]);
        }
        const double d = std::sqrt(d2), radius = l->radius;
        if (d >= radius || d <= 0) continue;
        const double cosine = (to[face.axis] - p[face.axis]) * face.facing / d;
        if (cosine <= 0 || !SegmentIsOpen(map, p, to)) continue;
        total += l->brightness * (1.0 - d / radius) * (1.0 + cosine) * 0.5;
      }
      sum[static_cast<size_t>(j) * grid.columns + k] = static_cast<float>(total * 60.0 / 128.0);
    }
  std::vector<unsigned char> samples(count);
  for (size_t i = 0; i < count; ++i)
    samples[i] = static_cast<unsigned char>(std::clamp(std::lround(sum[i]), 0L, 255L));
  return samples;
}
