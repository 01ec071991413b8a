#include "vis.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Clipping keeps what lies within this of a plane's kept side, so rounding
// never hides a leaf; a portal must reach further than this beyond a plane
// to count as in front of it.
constexpr double EPSILON = 0.01;

struct Vec {
  double x[3];
};

Vec Sub(const Vec& a, const Vec& b) { return {{a.x[0] - b.x[0], a.x[1] - b.x[1], a.x[2] - b.x[2]}}; }
Vec Cross(const Vec& a, const Vec& b) {
  return {{a.x[1] * b.x[2] - a.x[2] * b.x[1], a.x[2] * b.x[0] - a.x[0] * b.x[2],
           a.x[0] * b.x[1] - a.x[1] * b.x[0]}};
}
double Dot(const Vec& a, const Vec& b) { return a.x[0] * b.x[0] + a.x[1] * b.x[1] + a.x[2] * b.x[2]; }

struct Plane {
  Vec normal;
  double dist;
  double Of(const Vec& p) const { return Dot(normal, p) - dist; }
};

using Winding = std::vector<Vec>;

// The part of w on the front of the plane (within EPSILON behind it).
Winding Clip(const Winding& w, const Plane& plane) {
  Winding out;
  const size_t n = w.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec& a = w[i];
    const Vec& b = w[(i + 1) % n];
    const double da = plane.Of(a) + EPSILON, db = plane.Of(b) + EPSILON;
    if (da >= 0) out.push_back(a);
    if ((da >= 0) != (db >= 0)) {
      const double t = da / (da - db);
      out.push_back(
          {{a.x[0] + (b.x[0] - a.x[0]) * t, a.x[1] + (b.x[1] - a.x[1]) * t, a.x[2] + (b.x[2] - a.x[2]) * t}});
    }
  }
  if (out.size() < 3) out.clear();
  return out;
}

// Lines through source and then pass can only go on into the front of each
// plane through an edge of one and a corner of the other that has source
// behind and pass in front; target keeps its part in front of all of them.
Winding ClipToSeparators(const Winding& source, const Winding& pass, Winding target) {
  for (int round = 0; round < 2 && !target.empty(); ++round) {
    const Winding& edges = round == 0 ? source : pass;
    const Winding& corners = round == 0 ? pass : source;
    for (size_t i = 0; i < edges.size() && !target.empty(); ++i) {
      const Vec& e0 = edges[i];
      const Vec edge = Sub(edges[(i + 1) % edges.size()], e0);
      for (const Vec& c : corners) {
        Vec normal = Cross(edge, Sub(c, e0));
        const double length = std::sqrt(Dot(normal, normal));
        if (length < 1e-9) continue;
        for (double& v : normal.x) v /= length;
        Plane plane{normal, Dot(normal, e0)};
        // Sides of the two windings; each must lie on one side.
        auto side = [&](const Winding& w) {
          bool front = false, back = false;
          for (const Vec& p : w) {
            const double d = plane.Of(p);
            front = front || d > EPSILON;
            back = back || d < -EPSILON;
          }
          return front && back ? 2 : front ? 1 : back ? -1 : 0;
        };
        int s = side(source), p = side(pass);
        if (s == 2 || p == 2) continue;
        if (s > 0 || (s == 0 && p < 0)) {
          plane.normal = {{-normal.x[0], -normal.x[1], -normal.x[2]}};
          plane.dist = -plane.dist;
          s = -s, p = -p;
        }
        if (p <= 0) continue;  // not separating: pass not wholly in front
        target = Clip(target, plane);
        if (target.empty()) break;
      }
    }
  }
  return target;
}

struct DirectedPortal {
  Winding winding;
  Plane plane;  // normal pointing into `to`
  int32_t to;
  std::vector<uint8_t> mightSee;  // one byte per leaf
};

bool InFront(const Winding& w, const Plane& p) {
  for (const Vec& v : w)
    if (p.Of(v) > EPSILON) return true;
  return false;
}

bool Behind(const Winding& w, const Plane& p) {
  for (const Vec& v : w)
    if (p.Of(v) < -EPSILON) return true;
  return false;
}

struct Flow {
  const CompiledMap& map;
  std::vector<DirectedPortal> portals;
  std::vector<std::vector<int32_t>> leaving;  // per leaf: directed portals out of it

  void Build() {
    leaving.resize(map.leaves.size());
    for (const MapPortal& p : map.portals) {
      Winding w;
      const int32_t a = p.axis, u = (a + 1) % 3, v = (a + 2) % 3;
      const int32_t corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (const auto& c : corners) {
        Vec point{};
        point.x[a] = p.dist;
        point.x[u] = c[0] ? p.hi[u] : p.lo[u];
        point.x[v] = c[1] ? p.hi[v] : p.lo[v];
        w.push_back(point);
      }
      for (int dir = 0; dir < 2; ++dir) {
        DirectedPortal d;
        d.winding = w;
        d.plane.normal = {};
        d.plane.normal.x[a] = dir == 0 ? 1 : -1;
        d.plane.dist = dir == 0 ? p.dist : -p.dist;
        d.to = p.leaf[1 - dir];
        leaving[static_cast<size_t>(p.leaf[dir])].push_back(static_cast<int32_t>(portals.size()));
        portals.push_back(std::move(d));
      }
    }
  }

  // The leaves a flood through portals with a point in front of p reaches.
  void MightSee(DirectedPortal& p) {
    p.mightSee.assign(map.leaves.size(), 0);
    std::vector<int32_t> stack{p.to};
    p.mightSee[static_cast<size_t>(p.to)] = 1;
    while (!stack.empty()) {
      const int32_t leaf = stack.back();
      stack.pop_back();
      for (int32_t qi : leaving[static_cast<size_t>(leaf)]) {
        const DirectedPortal& q = portals[static_cast<size_t>(qi)];
        if (p.mightSee[static_cast<size_t>(q.to)] || !InFront(q.winding, p.plane) ||
            !Behind(p.winding, q.plane))
          continue;
        p.mightSee[static_cast<size_t>(q.to)] = 1;
        stack.push_back(q.to);
      }
    }
  }

  struct Chain {
    std::vector<uint8_t>& seen;
    std::vector<uint8_t>& onPath;
    const Plane& sourcePlane;
    int64_t steps;  // leaves still to be entered
  };

  void Recurse(Chain& c, int32_t leaf, const Winding& source, const Winding* pass, const Plane& passPlane,
               const std::vector<uint8_t>& might) {
    c.seen[static_cast<size_t>(leaf)] = 1;
    if (--c.steps < 0) return;
    c.onPath[static_cast<size_t>(leaf)] = 1;
    std::vector<uint8_t> next(might.size());
    for (int32_t qi : leaving[static_cast<size_t>(leaf)]) {
      const DirectedPortal& q = portals[static_cast<size_t>(qi)];
      const size_t to = static_cast<size_t>(q.to);
      if (!might[to] || c.onPath[to]) continue;
      bool more = false;
      for (size_t i = 0; i < next.size(); ++i) {
        next[i] = might[i] & q.mightSee[i];
        more = more || (next[i] && !c.seen[i]);
      }
      if (!more && c.seen[to]) continue;
      // Only what lies beyond the first and the last portal passed.
      if (!InFront(q.winding, c.sourcePlane) || !InFront(q.winding, passPlane)) continue;
      Winding target = Clip(q.winding, c.sourcePlane);
      if (target.empty()) continue;
      Winding nextSource = source;
      if (pass) {
        target = ClipToSeparators(source, *pass, target);
        if (target.empty()) continue;
        nextSource = ClipToSeparators(target, *pass, source);
        if (nextSource.empty()) continue;
      }
      Recurse(c, q.to, nextSource, &target, q.plane, next);
      if (c.steps < 0) break;
    }
    c.onPath[static_cast<size_t>(leaf)] = 0;
  }

  // The flow never reaches a leaf outside the portal's might-see set, so
  // when the steps run out that set stands for the result.
  std::vector<uint8_t> PortalVis(const DirectedPortal& p, std::vector<uint8_t>& onPath, int64_t steps) {
    std::vector<uint8_t> seen(map.leaves.size(), 0);
    Chain c{seen, onPath, p.plane, steps};
    Recurse(c, p.to, p.winding, nullptr, p.plane, p.mightSee);
    if (c.steps < 0) {
      std::fill(onPath.begin(), onPath.end(), 0);
      return p.mightSee;
    }
    return seen;
  }
};

}  // namespace

std::vector<std::vector<uint8_t>> LeafVisibility(const CompiledMap& map, int64_t stepsPerPortal) {
  const size_t leaves = map.leaves.size();
  const size_t bytes = leaves > 1 ? (leaves - 1 + 7) / 8 : 0;
  std::vector<std::vector<uint8_t>> rows(leaves);
  Flow flow{map, {}, {}};
  flow.Build();
  for (DirectedPortal& p : flow.portals) flow.MightSee(p);
  std::vector<std::vector<uint8_t>> portalSees(flow.portals.size());
  std::vector<uint8_t> onPath(leaves, 0);
  for (size_t i = 0; i < flow.portals.size(); ++i)
    portalSees[i] = flow.PortalVis(flow.portals[i], onPath, stepsPerPortal);
  for (size_t leaf = 1; leaf < leaves; ++leaf) {
    std::vector<uint8_t> sees(leaves, 0);
    sees[leaf] = 1;
    for (int32_t pi : flow.leaving[leaf])
      for (size_t i = 0; i < leaves; ++i) sees[i] |= portalSees[static_cast<size_t>(pi)][i];
    rows[leaf].assign(bytes, 0);
    for (size_t i = 1; i < leaves; ++i)
      if (sees[i]) rows[leaf][(i - 1) / 8] |= static_cast<uint8_t>(1 << ((i - 1) % 8));
  }
  return rows;
}

std::vector<unsigned char> CompressVisRow(const std::vector<uint8_t>& row) {
  std::vector<unsigned char> out;
  for (size_t i = 0; i < row.size();) {
    if (row[i] != 0) {
      out.push_back(row[i++]);
      continue;
    }
    size_t run = 0;
    while (i < row.size() && row[i] == 0 && run < 255) ++i, ++run;
    out.push_back(0);
    out.push_back(static_cast<unsigned char>(run));
  }
  return out;
}

void WriteVisibility(const std::vector<std::vector<uint8_t>>& rows, std::vector<unsigned char>* lump,
                     std::vector<BspLeaf>* leaves) {
  lump->clear();
  std::map<std::vector<unsigned char>, int32_t> stored;
  for (size_t leaf = 0; leaf < leaves->size(); ++leaf) {
    if (leaf == 0 || leaf >= rows.size()) {
      (*leaves)[leaf].visofs = -1;
      continue;
    }
    std::vector<unsigned char> code = CompressVisRow(rows[leaf]);
    auto found = stored.find(code);
    if (found == stored.end()) {
      found = stored.emplace(code, static_cast<int32_t>(lump->size())).first;
      lump->insert(lump->end(), code.begin(), code.end());
    }
    (*leaves)[leaf].visofs = found->second;
  }
}
