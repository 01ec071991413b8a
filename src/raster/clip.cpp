/*
 * Cuts polygons against the near plane in camera space and against the window edges in screen
 * space, one plane or edge per pass. A pass reads one array and writes another, so the wrappers
 * take two buffers and swap the pointers after each cut. Callers must therefore go on with *poly,
 * not with the array they filled.
 */
#include "raster/clip.h"

namespace {

// Appends one record, guarding the work array.
void Emit(float* dst, int& count, int k, const float* record) {
  // Tested before the write: count is also the index of the next free record.
  if (count >= CLIP_CAPACITY) TriException(CLIP_TOO_MANY_VERTICES);
  for (int q = 0; q < k; ++q) dst[count * k + q] = record[q];
  ++count;
}

// Intersection with z = NEAR_Z of inside a and outside b, from b.
void NearIntersection(const float* a, const float* b, int k, float* out) {
  // t runs from b, so z one unit behind the plane and three in front gives t = 1/4. The callers
  // pass records on different sides, so the two z differ.
  const float t = (NEAR_Z - b[2]) / (a[2] - b[2]);
  for (int q = 0; q < k; ++q) out[q] = b[q] + (a[q] - b[q]) * t;
  // Rounding in the interpolation could leave z slightly off the plane.
  out[2] = NEAR_Z;
}

struct EdgeRule {
  int axis;    // 0: x, 1: y
  bool above;  // inside when the coordinate is >= the bound (else <=)
};

EdgeRule RuleOf(ClipEdge edge) {
  switch (edge) {
    case ClipEdge::Left:
      return {0, true};
    case ClipEdge::Right:
      return {0, false};
    case ClipEdge::Top:
      return {1, true};
    case ClipEdge::Bottom:
      return {1, false};
  }
  return {0, true};
}

float BoundOf(ClipEdge edge, const ClipWindow& w) {
  switch (edge) {
    case ClipEdge::Left:
      return float(w.clipLeft);
    case ClipEdge::Right:
      return float(w.clipRight);
    case ClipEdge::Top:
      return float(w.clipTop);
    case ClipEdge::Bottom:
      return float(w.clipBottom);
  }
  return 0.0f;
}

// Intersection with the edge line of inside record in and outside record out:
// the clipped coordinate lands exactly on the line, the rest is interpolated
// from the outside record towards the inside one.
void EdgeIntersection(const float* in, const float* out, int k, int axis, float bound, float* result) {
  const float cOut = out[axis], cIn = in[axis];
  for (int q = 0; q < k; ++q) {
    // With cOut = -10, cIn = 30 and bound 0, an attribute of 100 outside and 200 inside becomes
    // 100 + 25 = 125.
    result[q] = out[q] - (out[q] - in[q]) * (cOut - bound) / (cOut - cIn);
  }
  result[axis] = bound;
}

}  // namespace

int CountBehind(const float* records, int n, int k) {
  int behind = 0;
  for (int j = 0; j < n; ++j) behind += BehindNearPlane(records[j * k + 2]) ? 1 : 0;
  return behind;
}

bool IsBackFace(const float* r, int k) {
  const float* p0 = r;
  const float* p1 = r + k;
  const float* p2 = r + 2 * k;
  const float f = (p0[2] * p1[1] - p0[1] * p1[2]) * p2[0] + (p0[0] * p1[2] - p0[2] * p1[0]) * p2[1] +
                  (p0[1] * p1[0] - p0[0] * p1[1]) * p2[2];
  // Written as a negation so that NaN counts as a back face, while a degenerate zero is kept. The
  // points (0,0,1), (0,1,1), (1,0,1), clockwise to the viewer, give f = 1 and are rejected.
  return !(f <= 0.0f);
}

int ClipNearPlane(const float* src, int n, int k, float* dst) {
  int count = 0;
  float cut[MAX_RECORD];
  for (int j = 0; j < n; ++j) {
    const float* cur = src + j * k;
    // The modulo closes the polygon: the last record's edge leads back to the first.
    const float* next = src + ((j + 1) % n) * k;
    const bool curIn = !BehindNearPlane(cur[2]), nextIn = !BehindNearPlane(next[2]);
    if (curIn) {
      Emit(dst, count, k, cur);
      if (!nextIn) {
        NearIntersection(cur, next, k, cut);
        Emit(dst, count, k, cut);
      }
    } else if (nextIn) {
      // The inside record goes first here as well, so an edge shared by two faces and walked in
      // opposite directions yields the same cut.
      NearIntersection(next, cur, k, cut);
      Emit(dst, count, k, cut);
    }
  }
  return count;
}

int ClipCameraNear(float** poly, float** scratch, int n, int k) {
  const int behind = CountBehind(*poly, n, k);
  if (behind == n) return 0;
  // No swap on this path: the records stay in the buffer they came in.
  if (behind == 0) return n;
  n = ClipNearPlane(*poly, n, k, *scratch);
  float* t = *poly;
  *poly = *scratch;
  *scratch = t;
  return n;
}

WindowCounts CountWindow(const float* r, int n, int k, const ClipWindow& w) {
  WindowCounts c;
  const float left = float(w.clipLeft), right = float(w.clipRight);
  const float top = float(w.clipTop), bottom = float(w.clipBottom);
  for (int j = 0; j < n; ++j) {
    const float x = r[j * k], y = r[j * k + 1];
    // Points on the bounds are inside. One record can count for two edges, as one left of and
    // above the window does, so the counts may add up to more than n.
    if (x >= left && x <= right && y >= top && y <= bottom) ++c.inside;
    if (x < left) ++c.left;
    if (x > right) ++c.right;
    if (y < top) ++c.top;
    if (y > bottom) ++c.bottom;
  }
  return c;
}

bool AllBeyondOneEdge(const WindowCounts& c, int n) {
  // False does not prove visibility: a polygon passing outside a corner gets through and is only
  // emptied by the edge passes.
  return c.left == n || c.right == n || c.top == n || c.bottom == n;
}

int ClipWindowEdge(const float* src, int n, int k, ClipEdge edge, const ClipWindow& w, float* dst) {
  const EdgeRule rule = RuleOf(edge);
  const float bound = BoundOf(edge, w);
  // The bound itself is inside, matching the strict comparisons in CountWindow, so an edge with a
  // zero count has nothing to cut.
  auto inside = [&](const float* r) { return rule.above ? r[rule.axis] >= bound : r[rule.axis] <= bound; };
  int count = 0;
  float cut[MAX_RECORD];
  for (int j = 0; j < n; ++j) {
    const float* cur = src + j * k;
    const float* next = src + ((j + 1) % n) * k;
    const bool curIn = inside(cur), nextIn = inside(next);
    if (curIn) {
      Emit(dst, count, k, cur);
      if (!nextIn) {
        EdgeIntersection(cur, next, k, rule.axis, bound, cut);
        Emit(dst, count, k, cut);
      }
    } else if (nextIn) {
      EdgeIntersection(next, cur, k, rule.axis, bound, cut);
      Emit(dst, count, k, cut);
    }
  }
  return count;
}

int ClipToWindow(float** poly, float** scratch, int n, int k, const WindowCounts& counts, const ClipWindow& w,
                 bool allEdges) {
  const struct {
    ClipEdge edge;
    int beyond;
  } passes[] = {{ClipEdge::Left, counts.left},
                {ClipEdge::Right, counts.right},
                {ClipEdge::Top, counts.top},
                {ClipEdge::Bottom, counts.bottom}};
  for (const auto& pass : passes) {
    // Counts from before the first pass still serve here, because cuts lie between existing
    // vertices and do not carry the polygon past a new edge.
    if (!allEdges && pass.beyond == 0) continue;
    // An emptied polygon passes through the remaining edges with n = 0, as the loop body is then
    // never entered.
    n = ClipWindowEdge(*poly, n, k, pass.edge, w, *scratch);
    float* t = *poly;
    *poly = *scratch;
    *scratch = t;
  }
  return n;
}
