// The eleven PdDrawPoly fillers: each gathers its per-vertex arrays, fixes
// the texture shifts for the polygon and runs the shared edge walker with its
// span filler.

#include "raster/fillers.h"

#include "raster/edgewalk.h"
#include "raster/span.h"

namespace {

struct VertexArrays {
  const float* xy = nullptr;
  const float* uv = nullptr;
  const float* uv2 = nullptr;
  const float* depth = nullptr;
  const float* light = nullptr;
};

SpanContext MakeContext(uint32_t* dest, int16_t* zbuf, int s1, int s2, const uint32_t* texture) {
  SpanContext c;
  c.dest = dest;
  c.zbuf = zbuf;
  c.width = raster.target.rasterWidth;
  c.offset = raster.target.rasterOffset;
  c.size = c.width * raster.target.rasterHeight;
  if (c.width > 0) {
    c.firstRow = int32_t(-(c.offset / c.width) - 1);
    c.lastRow = int32_t(raster.target.rasterHeight - c.offset / c.width);
  }
  c.texture = texture;
  c.l1 = Log2Size(s1);
  c.l2 = Log2Size(s2);
  c.rowTop = 32 - c.l2;
  c.colTop = 32 - c.l1;
  c.rowAt = 32 - c.l2 - c.l1;
  c.rowMask = ~((1u << c.l1) - 1);
  c.rowUp = 16 - c.l2;
  c.colUp = 16 - c.l1;
  return c;
}

void SetSecondMap(SpanContext& c, int s1b, int s2b, const void* map) {
  c.map = map;
  c.rowUp2 = 16 - Log2Size(s2b);
  c.colUp2 = 16 - Log2Size(s1b);
}

// Copies vertex (top + k) mod n to slot k in the attribute layout of the filler.
template <class Op, bool kZ>
void GatherAffine(WalkVertex<AffineLayout<Op, kZ>::kNF, AffineLayout<Op, kZ>::kNI>* v, int n,
                  int top, const VertexArrays& a) {
  using Layout = AffineLayout<Op, kZ>;
  for (int k = 0; k < n; ++k) {
    const int s = (top + k) % n;
    auto& d = v[k];
    d.x = a.xy[2 * s];
    d.y = a.xy[2 * s + 1];
    if constexpr (Op::kTex) {
      d.f[0] = a.uv[2 * s];
      d.f[1] = a.uv[2 * s + 1];
    }
    if constexpr (Op::kMap) {
      d.f[Layout::kU2] = a.uv2[2 * s];
      d.f[Layout::kU2 + 1] = a.uv2[2 * s + 1];
    }
    if constexpr (kZ) d.i[0] = a.depth[s];
    if constexpr (Op::kLight) d.i[Layout::kL] = a.light[s];
  }
}

template <class Op, bool kZ>
void FillAffine(SpanContext& c, int n, const VertexArrays& a) {
  using Layout = AffineLayout<Op, kZ>;
  const int top = FindTopVertex(n, a.xy);
  if (top < 0) return;
  WalkVertex<Layout::kNF, Layout::kNI> v[MAX_POLY_VERTS];
  GatherAffine<Op, kZ>(v, n, top, a);
  AffineSpan<Op, kZ> span{c};
  EdgeWalk(v, n, span);
}

template <class Op>
void FillTwoMap(uint32_t* dest, int n, const float* xy, const float* uv, const float* uv2,
                const float* depth, int s1, int s2, const uint32_t* texture, int s1b, int s2b,
                const void* map) {
  SpanContext c = MakeContext(dest, raster.target.zBuffer, s1, s2, texture);
  SetSecondMap(c, s1b, s2b, map);
  FillAffine<Op, true>(c, n, {xy, uv, uv2, depth, nullptr});
}

}  // namespace

void PdDrawPoly(uint32_t* dest, int n, const float* xy, const float* uv, const float* depth,
                int s1, int s2, const uint32_t* texture) {
  SpanContext c = MakeContext(dest, raster.target.zBuffer, s1, s2, texture);
  const int top = FindTopVertex(n, xy);
  if (top < 0) return;
  WalkVertex<3, 0> v[MAX_POLY_VERTS];
  for (int k = 0; k < n; ++k) {
    const int s = (top + k) % n;
    v[k].x = xy[2 * s];
    v[k].y = xy[2 * s + 1];
    v[k].f = {uv[2 * s], uv[2 * s + 1], depth[s]};
  }
  PerspSpan span{c};
  EdgeWalk(v, n, span);
}

void PdDrawPolyNoZ(uint32_t* dest, int n, const float* xy, const float* uv, int s1, int s2,
                   const uint32_t* texture) {
  SpanContext c = MakeContext(dest, nullptr, s1, s2, texture);
  FillAffine<OpCopy, false>(c, n, {xy, uv, nullptr, nullptr, nullptr});
}

void PdDrawPolyLin(uint32_t* dest, int n, const float* xy, const float* uv, const float* depth,
                   int s1, int s2, const uint32_t* texture) {
  SpanContext c = MakeContext(dest, raster.target.zBuffer, s1, s2, texture);
  FillAffine<OpCopy, true>(c, n, {xy, uv, nullptr, depth, nullptr});
}

void PdDrawPolyZ(int n, const float* xy, int16_t* buffer, const float* depth) {
  SpanContext c = MakeContext(nullptr, buffer, 4, 4, nullptr);
  FillAffine<OpDepthOnly, true>(c, n, {xy, nullptr, nullptr, depth, nullptr});
}

void PdDrawPolyHalf(uint32_t* dest, int n, const float* xy, const float* uv, const float* depth,
                    int s1, int s2, const uint32_t* texture) {
  SpanContext c = MakeContext(dest, raster.target.zBuffer, s1, s2, texture);
  FillAffine<OpHalf, true>(c, n, {xy, uv, nullptr, depth, nullptr});
}

void PdDrawPolyAdd(uint32_t* dest, int n, const float* xy, const float* uv, const float* depth,
                   int s1, int s2, const uint32_t* texture) {
  SpanContext c = MakeContext(dest, raster.target.zBuffer, s1, s2, texture);
  FillAffine<OpAdd, true>(c, n, {xy, uv, nullptr, depth, nullptr});
}

void PdDrawPolyAddByte(uint32_t* dest, int n, const float* xy, const float* uv, const float* uv2,
                       const float* depth, int s1, int s2, const uint32_t* texture, int s1b, int s2b,
                       const uint8_t* map) {
  FillTwoMap<OpAddByte>(dest, n, xy, uv, uv2, depth, s1, s2, texture, s1b, s2b, map);
}

void PdDrawPolyAddMap(uint32_t* dest, int n, const float* xy, const float* uv, const float* uv2,
                      const float* depth, int s1, int s2, const uint32_t* texture, int s1b, int s2b,
                      const uint32_t* map) {
  FillTwoMap<OpAddMap>(dest, n, xy, uv, uv2, depth, s1, s2, texture, s1b, s2b, map);
}

void PdDrawPolySubMap(uint32_t* dest, int n, const float* xy, const float* uv, const float* uv2,
                      const float* depth, int s1, int s2, const uint32_t* texture, int s1b, int s2b,
                      const uint32_t* map) {
  FillTwoMap<OpSubMap>(dest, n, xy, uv, uv2, depth, s1, s2, texture, s1b, s2b, map);
}

void PdDrawPolySubByte(uint32_t* dest, int n, const float* xy, const float* uv, const float* uv2,
                       const float* depth, int s1, int s2, const uint32_t* texture, int s1b, int s2b,
                       const uint8_t* map) {
  FillTwoMap<OpSubByte>(dest, n, xy, uv, uv2, depth, s1, s2, texture, s1b, s2b, map);
}

void PdDrawPolyShadow(uint32_t* dest, int n, const float* xy, const float* uv, const float* uv2,
                      const float* depth, const float* lightDepth, int s1, int s2,
                      const uint32_t* texture, int s1b, int s2b, const int16_t* depthMap) {
  SpanContext c = MakeContext(dest, raster.target.zBuffer, s1, s2, texture);
  SetSecondMap(c, s1b, s2b, nullptr);
  c.depthMap = depthMap;
  c.mask = raster.shadowMask;
  FillAffine<OpShadow, true>(c, n, {xy, uv, uv2, depth, lightDepth});
}
