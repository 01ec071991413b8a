#pragma once
// The edge walker shared by every polygon filler: finds the top vertex,
// follows one left and one right chain down the polygon and hands runs of
// scanlines to a span filler. Internal to the rasterizer.
//
// A vertex carries NF attributes interpolated as floats along the left edge
// and NI attributes kept as 16.16 integers there (depths). The left edge x
// carries a +1.0 bias so that floor(xL) .. floor(xR) are the pixels strictly
// right of the true left edge and up to the right edge inclusive. Rounding
// X + 1.0 can carry past an integer that X stays below, and the polygon
// beside, whose right edge is the same X stepped the same way, stops short
// of that column too; so the unbiased edge, xEdge, is stepped alongside and
// a scanline starts no later than the first column right of it.

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/fixmath.h"
#include "raster/raster.h"

template <int NF, int NI>
struct WalkVertex {
  float x, y;
  std::array<float, NF> f;
  std::array<float, NI> i;
};

// Edge state at the scanline ycur; span fillers draw from it and step it.
template <int NF, int NI>
struct EdgeState {
  int32_t ycur;
  float xL, xR, dxL, dxR;
  float xEdge;  // the left edge without the bias, stepped like xR
  std::array<float, NF> fL, dfL;
  std::array<int32_t, NI> iL, diL;
  std::array<float, NI> iSlope;  // float slope of the integer attributes, for presteps

  // The first pixel of the scanline: floor(xL), or the first column right of
  // the unbiased edge where the bias rounded past it.
  int32_t FirstColumn() const { return std::min(FloorToInt(xL), int32_t(int64_t{FloorToInt(xEdge)} + 1)); }

  void StepLine() {
    xL += dxL;
    xEdge += dxL;
    xR += dxR;
    for (int k = 0; k < NF; ++k) fL[k] += dfL[k];
    for (int k = 0; k < NI; ++k) iL[k] = int32_t(uint32_t(iL[k]) + uint32_t(diL[k]));
    ++ycur;
  }

  // m steps at once, for scanlines that are passed over without drawing.
  void Advance(int32_t m) {
    const float fm = float(m);
    xL += dxL * fm;
    xEdge += dxL * fm;
    xR += dxR * fm;
    for (int k = 0; k < NF; ++k) fL[k] += dfL[k] * fm;
    for (int k = 0; k < NI; ++k) iL[k] = int32_t(uint32_t(iL[k]) + uint32_t(diL[k]) * uint32_t(m));
    ycur += m;
  }
};

// Constant scanline gradients d(attribute)/dx.
template <int NF, int NI>
struct Gradients {
  std::array<float, NF> f;
  std::array<float, NI> i;
};

// Checks the vertex count and finds the top vertex (smallest y, first of
// equals). Returns -1 when there is nothing to draw (n < 3).
inline int FindTopVertex(int n, const float* xy) {
  if (n > MAX_POLY_VERTS) TriException("Wrong number of vertexes in PdDrawPoly!");
  if (n < 3) return -1;
  float best = 10000.0f;
  int top = -1;
  for (int k = 0; k < n; ++k) {
    if (xy[2 * k + 1] < best) {
      best = xy[2 * k + 1];
      top = k;
    }
  }
  if (top < 0) TriException("strange error in PdDrawPoly, find first");
  return top;
}

namespace edgewalk {

template <int NF, int NI>
void LeftSlopes(EdgeState<NF, NI>& s, const WalkVertex<NF, NI>& a, const WalkVertex<NF, NI>& b) {
  const float dy = b.y - a.y;
  s.dxL = (b.x - a.x) / dy;
  for (int k = 0; k < NF; ++k) s.dfL[k] = (b.f[k] - a.f[k]) / dy;
  for (int k = 0; k < NI; ++k) {
    s.iSlope[k] = (b.i[k] - a.i[k]) / dy;
    s.diL[k] = FloorToInt(s.iSlope[k]);
  }
}

// The left edge starts at a, without prestep and bias.
template <int NF, int NI>
void LeftAt(EdgeState<NF, NI>& s, const WalkVertex<NF, NI>& a) {
  s.xL = a.x;
  s.xEdge = a.x - 1.0f;  // xL carries no bias here, so neither edge moves
  for (int k = 0; k < NF; ++k) s.fL[k] = a.f[k];
  for (int k = 0; k < NI; ++k) s.iL[k] = FloorToInt(a.i[k]);
}

// The left edge starts at a and is moved down by pre to its first scanline.
template <int NF, int NI>
void LeftStart(EdgeState<NF, NI>& s, const WalkVertex<NF, NI>& a, float pre) {
  s.xEdge = a.x + s.dxL * pre;
  s.xL = s.xEdge + 1.0f;
  for (int k = 0; k < NF; ++k) s.fL[k] = a.f[k] + s.dfL[k] * pre;
  for (int k = 0; k < NI; ++k) {
    s.iL[k] = int32_t(uint32_t(FloorToInt(a.i[k])) + uint32_t(FloorToInt(s.iSlope[k] * pre)));
  }
}

inline float RightSlope(float x0, float y0, float x1, float y1) { return (x1 - x0) / (y1 - y0); }

// Draws `lines` scanlines from s.ycur, handing the span filler only those on
// its rows span.firstRow .. span.lastRow. A clipped polygon has no others; an
// unclipped or broken one so costs no more than the target's own rows.
template <int NF, int NI, class Span>
[[gnu::always_inline]] inline void DrawSection(EdgeState<NF, NI>& s, int64_t lines, Span& span) {
  const int64_t above = std::clamp<int64_t>(int64_t{span.firstRow} - s.ycur, 0, lines);
  if (above > 0) s.Advance(int32_t(above));
  const int64_t draw = std::clamp<int64_t>(int64_t{span.lastRow} - s.ycur + 1, 0, lines - above);
  if (draw > 0) span.Lines(s, int32_t(draw));
  s.ycur = int32_t(s.ycur + (lines - above - draw));  // below the last row nothing more is drawn
}

}  // namespace edgewalk

// v: n >= 3 vertices, rotated so that the top vertex is v[0]. Span must offer
// SetGradients(const Gradients<NF, NI>&), Lines(EdgeState<NF, NI>&, int32_t lines),
// which draws `lines` scanlines from s.ycur and leaves the state stepped past them,
// and the rows firstRow .. lastRow it can draw on.
template <int NF, int NI, class Span>
void EdgeWalk(const WalkVertex<NF, NI>* v, int n, Span& span) {
  using namespace edgewalk;
  const float y0 = v[0].y;
  int e = 1;
  while (e < n && v[e].y == y0) ++e;
  if (e == n) return;  // zero height
  int f = n - 1;
  while (f > 0 && v[f].y == y0) --f;
  if (f == 0) return;
  const int j = (f + 1) % n;

  EdgeState<NF, NI> s;
  LeftSlopes(s, v[e - 1], v[e]);
  s.dxR = RightSlope(v[j].x, v[j].y, v[f].x, v[f].y);

  Gradients<NF, NI> g;
  if (v[e - 1].x != v[j].x) {  // flat top: across the top edge
    const float dx = v[j].x - v[e - 1].x;
    for (int k = 0; k < NF; ++k) g.f[k] = (v[j].f[k] - v[e - 1].f[k]) / dx;
    for (int k = 0; k < NI; ++k) g.i[k] = (v[j].i[k] - v[e - 1].i[k]) / dx;
  } else {  // pointed top: from the difference of the two edge slopes
    const float dy = v[f].y - v[j].y;
    const float ddx = s.dxR - s.dxL;
    for (int k = 0; k < NF; ++k) g.f[k] = ((v[f].f[k] - v[j].f[k]) / dy - s.dfL[k]) / ddx;
    for (int k = 0; k < NI; ++k) g.i[k] = ((v[f].i[k] - v[j].i[k]) / dy - s.iSlope[k]) / ddx;
  }
  span.SetGradients(g);

  // First scanline: the first integer row at or below the top vertex.
  int32_t ystart = FloorToInt(y0) + 1;
  float pre = float(ystart) - y0;
  if (pre == 1.0f) {
    pre = 0.0f;
    ystart -= 1;
  }
  LeftStart(s, v[e - 1], pre);
  s.xR = v[j].x + s.dxR * pre;
  s.ycur = ystart;

  while (e <= f) {
    const int32_t yLeftEnd = FloorToInt(v[e].y), yRightEnd = FloorToInt(v[f].y);
    const int64_t lines = int64_t{std::min(yLeftEnd, yRightEnd)} - s.ycur + 1;
    if (lines > 0) DrawSection(s, lines, span);

    const bool leftEnds = yLeftEnd <= yRightEnd;  // ties advance the left edge
    if (leftEnds) {
      pre = float(yLeftEnd + 1) - v[e].y;
      ++e;
    } else {
      pre = float(yRightEnd + 1) - v[f].y;
      --f;
    }
    if (e > f) break;

    const int32_t yEnd = std::min(FloorToInt(v[e].y), FloorToInt(v[f].y));
    if (int64_t{yEnd} - s.ycur < -1) {  // edge wholly above: only a non-convex chain does this
      if (leftEnds) {
        LeftAt(s, v[e - 1]);
      } else {
        s.xR = v[f + 1].x;
      }
      continue;
    }
    if (leftEnds) {
      if (v[e].y - v[e - 1].y != 0.0f) LeftSlopes(s, v[e - 1], v[e]);
      LeftStart(s, v[e - 1], pre);
    } else {
      if (v[f].y - v[f + 1].y != 0.0f) s.dxR = RightSlope(v[f + 1].x, v[f + 1].y, v[f].x, v[f].y);
      s.xR = v[f + 1].x + s.dxR * pre;
    }
  }
}
