// The eleven PdDrawPoly fillers: each gathers its per-vertex arrays, fixes
// the texture shifts for the polygon and runs the shared edge walker with its
// span filler.

#include "raster/fillers.h"

#include <type_traits>

#include "raster/edgewalk.h"
#include "raster/span.h"

namespace {

// Rows are counted from the screen origin, so the range is shifted by offset / width: a 640 x 480
// target with offset 153920 has its origin in row 240 and gets firstRow -241 and lastRow 240. A
// width of 0 skips the division and leaves the default empty range.
SpanContext MakeContext(uint32_t* dest, int16_t* zbuf, TextureRef texture) {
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
  c.texture = texture.pixels;
  // These shifts keep the texel index in the top bits of a 32-bit position. For 256 x 256, l1 = l2
  // = 8: a 16.16 value moves up by 8, and position >> 16 with its low 8 bits masked off is already
  // row * 256.
  c.l1 = Log2Size(texture.width);
  c.l2 = Log2Size(texture.height);
  c.rowTop = 32 - c.l2;
  c.colTop = 32 - c.l1;
  c.rowAt = 32 - c.l2 - c.l1;
  c.rowMask = ~((1u << c.l1) - 1);
  c.rowUp = 16 - c.l2;
  c.colUp = 16 - c.l1;
  return c;
}

// A surface of rows image rows between two guard rows: rows wrap at the power
// of two that holds rows + 2 and are counted from the guard row above (row -1
// reads it); OpSurface sends every row past the guard row below to that row.
void SetSurfaceRows(SpanContext& c, TextureRef texture) {
  int l2 = 1;
  while ((1 << l2) < texture.rows + 2) ++l2;
  // Index 0 is now the guard row above, and rowBias moves a start position down by that row. With
  // 128 rows, l2 is 8 because 130 rows must fit, and rowLimit is row 129; row -2 wraps to 255 and
  // is cut to 129. MakeContext must have set l1 before.
  c.texture = texture.pixels - texture.width;
  c.l2 = l2;
  c.rowTop = 32 - l2;
  c.rowAt = 32 - l2 - c.l1;
  c.rowUp = 16 - l2;
  c.rowBias = 1u << c.rowTop;
  c.rowLimit = uint32_t(texture.rows + 1) << c.l1;
}

// Only the scaling follows the given size; the pixel operations look the map up with fixed shifts,
// so both must agree: 128 gives 16 - 7 = 9 for the >> 25 lookup, 256 gives 8 for >> 24.
void SetSecondMap(SpanContext& c, int width, int height, const void* map) {
  c.map = map;
  c.rowUp2 = 16 - Log2Size(height);
  c.colUp2 = 16 - Log2Size(width);
}

// Copies vertex (top + k) mod n to slot k in the attribute layout of the filler.
template <class Op, bool HAS_Z>
void GatherAffine(WalkVertex<AffineLayout<Op, HAS_Z>::NF, AffineLayout<Op, HAS_Z>::NI>* v, int top,
                  const PolyVerts& a) {
  using Layout = AffineLayout<Op, HAS_Z>;
  const int n = a.n;
  for (int k = 0; k < n; ++k) {
    const int s = (top + k) % n;
    auto& d = v[k];
    d.x = a.xy[2 * s];
    d.y = a.xy[2 * s + 1];
    // Arrays the operation does not use are dropped at compile time, so their pointers may be
    // null.
    if constexpr (Op::TEX) {
      d.f[0] = a.uv[2 * s];
      d.f[1] = a.uv[2 * s + 1];
    }
    if constexpr (Op::MAP) {
      d.f[Layout::U2] = a.uv2[2 * s];
      d.f[Layout::U2 + 1] = a.uv2[2 * s + 1];
    }
    if constexpr (HAS_Z) d.i[0] = a.depth[s];
    if constexpr (Op::LIGHT) d.i[Layout::L] = a.light[s];
  }
}

template <class Op, bool HAS_Z>
void FillAffine(SpanContext& c, const PolyVerts& a) {
  using Layout = AffineLayout<Op, HAS_Z>;
  const int top = FindTopVertex(a.n, a.xy);
  if (top < 0) return;
  WalkVertex<Layout::NF, Layout::NI> v[MAX_POLY_VERTS];
  GatherAffine<Op, HAS_Z>(v, top, a);
  AffineSpan<Op, HAS_Z> span{c};
  EdgeWalk(v, a.n, span);
}

template <TwoMap MODE>
using TwoMapOp =
    std::conditional_t<MODE == TwoMap::ADD_BYTE, OpAddByte,
                       std::conditional_t<MODE == TwoMap::SUB_BYTE, OpSubByte,
                                          std::conditional_t<MODE == TwoMap::ADD_MAP, OpAddMap, OpSubMap>>>;

}  // namespace

namespace {

template <class Op>
void DrawPerspective(uint32_t* dest, const PolyVerts& a, TextureRef texture, bool nearest) {
  SpanContext c = MakeContext(dest, raster.target.zBuffer, texture);
  c.nearest = nearest;
  if (texture.rows > 0) SetSurfaceRows(c, texture);
  const int n = a.n;
  const int top = FindTopVertex(n, a.xy);
  if (top < 0) return;
  WalkVertex<3, 0> v[MAX_POLY_VERTS];
  for (int k = 0; k < n; ++k) {
    const int s = (top + k) % n;
    v[k].x = a.xy[2 * s];
    v[k].y = a.xy[2 * s + 1];
    // These three values are linear on the screen, so they can be interpolated along the edges;
    // the span filler divides by the third to get u and v back and scales it by 2^34 for the
    // depth.
    v[k].f = {a.uv[2 * s], a.uv[2 * s + 1], a.depth[s]};
  }
  PerspSpan<Op> span{c};
  EdgeWalk(v, n, span);
}

}  // namespace

void PdDrawPoly(uint32_t* dest, const PolyVerts& v, TextureRef texture) {
  DrawPerspective<OpCopy>(dest, v, texture, false);
}

void PdDrawPolyNearest(uint32_t* dest, const PolyVerts& v, TextureRef texture) {
  DrawPerspective<OpSurface>(dest, v, texture, true);
}

void PdDrawPolyNoZ(uint32_t* dest, const PolyVerts& v, TextureRef texture) {
  // With HAS_Z false neither the depth buffer nor the depth array is touched, so the null pointer
  // is never read.
  SpanContext c = MakeContext(dest, nullptr, texture);
  FillAffine<OpCopy, false>(c, v);
}

void PdDrawPolyLin(uint32_t* dest, const PolyVerts& v, TextureRef texture) {
  SpanContext c = MakeContext(dest, raster.target.zBuffer, texture);
  FillAffine<OpCopy, true>(c, v);
}

void PdDrawPolyZ(int16_t* buffer, const PolyVerts& v) {
  // The operation reads no texture and writes no colour; the 4 x 4 size only feeds the shift
  // setup.
  SpanContext c = MakeContext(nullptr, buffer, {nullptr, 4, 4});
  FillAffine<OpDepthOnly, true>(c, v);
}

void PdDrawPolyHalf(uint32_t* dest, const PolyVerts& v, TextureRef texture) {
  SpanContext c = MakeContext(dest, raster.target.zBuffer, texture);
  // Pixels that pass also store their depth, so a farther face drawn later is rejected; what
  // should show through the blend must be drawn first.
  FillAffine<OpHalf, true>(c, v);
}

void PdDrawPolyAdd(uint32_t* dest, const PolyVerts& v, TextureRef texture) {
  SpanContext c = MakeContext(dest, raster.target.zBuffer, texture);
  FillAffine<OpAdd, true>(c, v);
}

template <TwoMap MODE>
void PdDrawPolyTwoMap(uint32_t* dest, const PolyVerts& v, TextureRef texture, MapRef map) {
  SpanContext c = MakeContext(dest, raster.target.zBuffer, texture);
  SetSecondMap(c, map.width, map.height, map.pixels);
  FillAffine<TwoMapOp<MODE>, true>(c, v);
}

// The template body lives in this source file, so a mode used elsewhere needs its instantiation
// here to link.
template void PdDrawPolyTwoMap<TwoMap::ADD_BYTE>(uint32_t*, const PolyVerts&, TextureRef, MapRef);
template void PdDrawPolyTwoMap<TwoMap::SUB_BYTE>(uint32_t*, const PolyVerts&, TextureRef, MapRef);
template void PdDrawPolyTwoMap<TwoMap::ADD_MAP>(uint32_t*, const PolyVerts&, TextureRef, MapRef);
template void PdDrawPolyTwoMap<TwoMap::SUB_MAP>(uint32_t*, const PolyVerts&, TextureRef, MapRef);

void PdDrawPolyShadow(uint32_t* dest, const PolyVerts& v, TextureRef texture, const ShadowMapRef& maps) {
  SpanContext c = MakeContext(dest, raster.target.zBuffer, texture);
  SetSecondMap(c, maps.width, maps.height, nullptr);
  c.depthMap = maps.depth;
  c.mask = maps.mask;
  FillAffine<OpShadow, true>(c, v);
}
