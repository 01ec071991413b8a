#pragma once
// Span fillers: per scanline, find the first and last pixel, prestep the
// interpolated values to the first pixel and run the pixel operation along
// the scanline. Texture positions are 16.16 values shifted up so that the
// texel index sits in their top bits: adding steps wraps around the texture
// by 32-bit overflow. Internal to the rasterizer.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "core/fixmath.h"
#include "core/pixels.h"
#include "raster/edgewalk.h"
#include "raster/raster.h"
#include "raster/span_simd.h"

// Running positions of one scanline (only the ones a filler uses matter).
struct SpanPos {
  uint32_t u = 0, v = 0;    // texture row, column
  uint32_t u2 = 0, v2 = 0;  // second map row, column
  uint32_t z = 0;           // 16.16 depth
  uint32_t l = 0;           // 16.16 light depth
};
using SpanSteps = SpanPos;

// Everything a span filler reads, fixed once per polygon.
struct SpanContext {
  uint32_t* dest = nullptr;
  int16_t* zbuf = nullptr;  // depth buffer tested and written
  int64_t width = 0, offset = 0, size = 0;
  int32_t firstRow = 0, lastRow = -1;  // screen rows that reach the buffer, one to spare each side
  const uint32_t* texture = nullptr;
  int l1 = 1, l2 = 1;            // texture shifts: row length, row count
  int rowTop = 31, colTop = 31;  // 32 - L2, 32 - L1: index = position >> these
  int rowAt = 30;                // 32 - L2 - L1: brings the row index to bit L1
  uint32_t rowMask = ~1u;        // clears the L1 bits below the row index
  int rowUp = 15, colUp = 15;    // 16 - L2, 16 - L1: 16.16 -> position
  int rowUp2 = 15, colUp2 = 15;  // second map: 16 - L2b, 16 - L1b
  uint32_t rowBias = 0;          // added to a span's first row position (surfaces: one row)
  uint32_t rowLimit = ~0u;       // surfaces: the last row's index << L1
  const void* map = nullptr;
  const uint8_t* mask = nullptr;
  const int16_t* depthMap = nullptr;
  float dudx = 0, dvdx = 0, dwdx = 0;
  bool nearest = false;  // perspective: depths nearer than z = 8 become the nearest (NearDepth)
  SpanSteps steps;

  uint32_t Texel(const SpanPos& p) const {
    // ((u >> (32 - L2)) << L1) + (v >> (32 - L1)) with one shift fewer.
    return texture[((p.u >> rowAt) & rowMask) + (p.v >> colTop)];
  }
  uint32_t Map128Offset(const SpanPos& p) const { return ((p.u2 >> 25) << 7) + (p.v2 >> 25); }
  uint32_t Map256Offset(const SpanPos& p) const { return ((p.u2 >> 24) << 8) + (p.v2 >> 24); }
};

inline uint32_t ToPosition(float q, int up) { return uint32_t(FloorToInt(q)) << up; }

// Pixel operations. Each names the positions it uses.
struct OpBase {
  static constexpr bool TEX = true, MAP = false, LIGHT = false;
};
struct OpCopy : OpBase {
  static void Apply(const SpanContext& c, int64_t i, const SpanPos& p) { c.dest[i] = c.Texel(p); }
};
// A world surface: rows are counted from the guard row above, and every row
// past the guard row below (also a row before the one above, which wraps to
// the end of the power-of-two height) reads the guard row below.
struct OpSurface : OpBase {
  static void Apply(const SpanContext& c, int64_t i, const SpanPos& p) {
    c.dest[i] = c.texture[std::min((p.u >> c.rowAt) & c.rowMask, c.rowLimit) + (p.v >> c.colTop)];
  }
};
struct OpHalf : OpBase {
  static void Apply(const SpanContext& c, int64_t i, const SpanPos& p) {
    c.dest[i] = HalfBlend(c.Texel(p), c.dest[i]);
  }
};
struct OpAdd : OpBase {
  static void Apply(const SpanContext& c, int64_t i, const SpanPos& p) {
    c.dest[i] = AddSatRGB(c.Texel(p), c.dest[i]);
  }
};
struct OpMapBase : OpBase {
  static constexpr bool MAP = true;
};
struct OpAddByte : OpMapBase {
  static void Apply(const SpanContext& c, int64_t i, const SpanPos& p) {
    const uint8_t m = static_cast<const uint8_t*>(c.map)[c.Map128Offset(p)];
    c.dest[i] = AddSatRGB(c.Texel(p), RepeatByte(m));
  }
};
struct OpAddMap : OpMapBase {
  static void Apply(const SpanContext& c, int64_t i, const SpanPos& p) {
    c.dest[i] = AddSatRGB(c.Texel(p), static_cast<const uint32_t*>(c.map)[c.Map128Offset(p)]);
  }
};
struct OpSubMap : OpMapBase {
  static void Apply(const SpanContext& c, int64_t i, const SpanPos& p) {
    c.dest[i] = SubSatRGB(c.Texel(p), static_cast<const uint32_t*>(c.map)[c.Map128Offset(p)]);
  }
};
struct OpSubByte : OpMapBase {
  static void Apply(const SpanContext& c, int64_t i, const SpanPos& p) {
    const uint8_t m = static_cast<const uint8_t*>(c.map)[c.Map128Offset(p)];
    c.dest[i] = SubSatRGB(c.Texel(p), RepeatByte(m));
  }
};
constexpr uint32_t SPAN_SHADOW_DARKEN = 102;  // per channel, where the light is blocked
struct OpShadow : OpMapBase {
  static constexpr bool LIGHT = true;
  static void Apply(const SpanContext& c, int64_t i, const SpanPos& p) {
    const uint32_t offset = c.Map256Offset(p);
    const uint32_t texel = c.Texel(p);
    if (c.depthMap[offset] > int16_t(p.l >> 16)) {
      c.dest[i] = SubSatRGB(texel, RepeatByte(SPAN_SHADOW_DARKEN));
    } else {
      const uint8_t m = c.mask[offset];
      c.dest[i] = m == 0 ? texel : SubSatRGB(texel, RepeatByte(m));
    }
  }
};
struct OpDepthOnly {
  static constexpr bool TEX = false, MAP = false, LIGHT = false;
  static void Apply(const SpanContext&, int64_t, const SpanPos&) {}
};

template <class Op, bool HAS_Z>
inline void StepPos(SpanPos& p, const SpanSteps& st, uint32_t times) {
  if constexpr (Op::TEX) {
    p.u += st.u * times;
    p.v += st.v * times;
  }
  if constexpr (Op::MAP) {
    p.u2 += st.u2 * times;
    p.v2 += st.v2 * times;
  }
  if constexpr (HAS_Z) p.z += st.z * times;
  if constexpr (Op::LIGHT) p.l += st.l * times;
}

// Draws count pixels from index i and returns the positions stepped past
// them. Pixels outside the target buffer are stepped over without being
// drawn, so a rounding slip at a clip edge can never write outside the frame.
constexpr int64_t COPY_GROUPS_MIN = 8;  // pixels

template <class Op, bool HAS_Z>
[[gnu::always_inline]] inline SpanPos DrawRun(const SpanContext& c, const SpanSteps st, int64_t i,
                                              int64_t count, SpanPos p) {
  if (i < 0) {
    const int64_t skip = std::min(-i, count);
    StepPos<Op, HAS_Z>(p, st, uint32_t(skip));
    i += skip;
    count -= skip;
  }
  if (i + count > c.size) count = std::max<int64_t>(0, c.size - i);
  const int64_t end = i + count;
  constexpr bool SURFACE = std::is_same_v<Op, OpSurface>, COPY = std::is_same_v<Op, OpCopy>;
  // A plain copy (the 3D objects' textured faces) is a surface run without the
  // row clamp; its short runs (small faces) go pixel by pixel, where setting
  // up the groups would cost more than they save.
  if constexpr ((SURFACE || COPY) && HAS_Z) {
    if (SURFACE || end - i >= COPY_GROUPS_MIN) {
      const SurfaceRunIn in{
          c.dest, c.zbuf, c.texture, c.rowAt, c.colTop, c.rowMask, SURFACE ? c.rowLimit : ~0u};
      i = SurfaceGroups(in, st.u, st.v, st.z, i, end, p.u, p.v, p.z);
    }
  }
  for (; i < end; ++i) {
    if constexpr (HAS_Z) {
      const int16_t nz = int16_t(p.z >> 16);
      if (c.zbuf[i] <= nz) {
        c.zbuf[i] = nz;
        Op::Apply(c, i, p);
      }
    } else {
      Op::Apply(c, i, p);
    }
    StepPos<Op, HAS_Z>(p, st, 1);
  }
  return p;
}

// Float attribute layout on the edge: u, v (texture), then u2, v2 (second
// map); integer attributes: depth, then light depth.
template <class Op, bool HAS_Z>
struct AffineLayout {
  static constexpr int NF = (Op::TEX ? 2 : 0) + (Op::MAP ? 2 : 0);
  static constexpr int NI = (HAS_Z ? 1 : 0) + (Op::LIGHT ? 1 : 0);
  static constexpr int U2 = Op::TEX ? 2 : 0;
  static constexpr int L = HAS_Z ? 1 : 0;
};

// Affine span filler: every value interpolated linearly in screen space.
template <class Op, bool HAS_Z>
struct AffineSpan {
  using Layout = AffineLayout<Op, HAS_Z>;
  static constexpr int NF = Layout::NF, NI = Layout::NI;
  SpanContext& c;
  const int32_t firstRow = c.firstRow, lastRow = c.lastRow;

  void SetGradients(const Gradients<NF, NI>& g) {
    if constexpr (Op::TEX) {
      c.dudx = g.f[0];
      c.dvdx = g.f[1];
      c.steps.u = ToPosition(g.f[0], c.rowUp);
      c.steps.v = ToPosition(g.f[1], c.colUp);
    }
    if constexpr (Op::MAP) {
      c.steps.u2 = ToPosition(g.f[Layout::U2], c.rowUp2);
      c.steps.v2 = ToPosition(g.f[Layout::U2 + 1], c.colUp2);
    }
    if constexpr (HAS_Z) c.steps.z = uint32_t(FloorToInt(g.i[0]));
    if constexpr (Op::LIGHT) c.steps.l = uint32_t(FloorToInt(g.i[Layout::L]));
  }

  void Lines(EdgeState<NF, NI>& s, int32_t lines) {
    // A local copy: the pixel stores cannot alias it, so its fields stay in registers.
    const SpanContext c = this->c;
    for (; lines > 0; --lines) {
      const int32_t xs = s.FirstColumn(), xe = FloorToInt(s.xR);
      const int64_t count = int64_t{xe} - xs + 1;
      if (count > 0) {
        const int64_t i = int64_t{s.ycur} * c.width + xs + c.offset;
        SpanPos p;
        if constexpr (Op::TEX) {
          const float px = float(int64_t{xs} + 1) - s.xL;
          p.u = ToPosition(s.fL[0] + c.dudx * px, c.rowUp);
          p.v = ToPosition(s.fL[1] + c.dvdx * px, c.colUp);
        }
        if constexpr (Op::MAP) {
          p.u2 = ToPosition(s.fL[Layout::U2], c.rowUp2);
          p.v2 = ToPosition(s.fL[Layout::U2 + 1], c.colUp2);
        }
        if constexpr (HAS_Z) p.z = uint32_t(s.iL[0]);
        if constexpr (Op::LIGHT) p.l = uint32_t(s.iL[Layout::L]);
        DrawRun<Op, HAS_Z>(c, c.steps, i, count, p);
      }
      s.StepLine();
    }
  }
};

// The pixels of a perspective span nearer than z = 8, whose 16.16 depth
// leaves the 32-bit range: pixels lo .. hi-1 counted from the span's first
// pixel at index i0. For world faces they take the nearest depth, so that a
// wall the eye sees at a grazing angle is not cut open where it comes nearer
// than 8; the pixels beyond keep their own depth, start + k * zstep.
struct NearDepth {
  int64_t i0 = 0, lo = 0, hi = 0;
  int64_t start = 0;  // floor(W * 2^34) at the first pixel, beyond 32 bits if need be
  int32_t zstep = 0;

  static NearDepth Of(int64_t i0, int64_t count, float depth, int32_t zstep) {
    NearDepth n;
    n.i0 = i0;
    n.zstep = zstep;
    constexpr int64_t LIMIT = int64_t{1} << 31;
    if (!(depth >= 0.0f)) return n;  // NaN or behind: as the plain conversion has it
    // Below 2^31 (nearly every span) the 32-bit floor is the same and quicker.
    n.start = depth < 0x1p31f    ? int64_t{FloorToInt(depth)}
              : depth >= 0x1p62f ? int64_t{1} << 62
                                 : int64_t(std::floor(depth));
    if (n.start >= LIMIT) {  // starts too near: up to where the depth comes in range
      n.hi = zstep < 0 ? std::min(count, (n.start - LIMIT) / -int64_t{zstep} + 1) : count;
    } else if (zstep > 0 && n.start + (count - 1) * int64_t{zstep} >= LIMIT) {  // ends too near
      n.lo = (LIMIT - n.start + zstep - 1) / zstep;
      n.hi = count;
    }
    return n;
  }
};

// Perspective span filler: u/z, v/z and 1/z on the edge; the true texture
// position is computed every SPAN_RUN pixels and interpolated between.
template <class Op>
struct PerspSpan {
  static constexpr int NF = 3, NI = 0;  // u/z, v/z, 1/z
  SpanContext& c;
  const int32_t firstRow = c.firstRow, lastRow = c.lastRow;

  void SetGradients(const Gradients<NF, NI>& g) {
    c.dudx = g.f[0];
    c.dvdx = g.f[1];
    c.dwdx = g.f[2];
    c.steps.z = uint32_t(FloorToInt(g.f[2] * Z_SCALE));
  }

  void Lines(EdgeState<NF, NI>& s, int32_t lines) {
    const SpanContext local = c;  // kept in registers, see AffineSpan
    for (; lines > 0; --lines) {
      const int32_t xs = s.FirstColumn(), xe = FloorToInt(s.xR);
      const int64_t count = int64_t{xe} - xs + 1;
      if (count > 0) Scanline(local, s, xs, count);
      s.StepLine();
    }
  }

  static uint32_t RunStep(float delta, int up) { return uint32_t(FloorToInt(delta) >> 4) << up; }

  // DrawRun for n pixels from i, with the pixels of near at the nearest depth.
  [[gnu::always_inline]] static SpanPos Draw(const SpanContext& c, const SpanSteps& st, int64_t i, int64_t n,
                                             SpanPos p, const NearDepth& near) {
    if (near.hi == 0) return DrawRun<Op, true>(c, st, i, n, p);
    while (n > 0) {
      const int64_t k = i - near.i0;
      SpanSteps part = st;
      int64_t m = n;
      if (k < near.lo) {
        m = std::min(n, near.lo - k);
      } else if (k < near.hi) {
        m = std::min(n, near.hi - k);
        p.z = 0x7FFFFFFFu;
        part.z = 0;
      } else {
        p.z = uint32_t(near.start + k * int64_t{near.zstep});
      }
      p = DrawRun<Op, true>(c, part, i, m, p);
      i += m;
      n -= m;
    }
    return p;
  }

  // True when the span inside the buffer loses every depth test: its depths,
  // z0 stepped by zstep, stay in 0 ... 2^31 - 1 (no wrap and no nearest depth,
  // so their 16-bit values only grow or only fall) and every stored depth is
  // nearer than the nearer end. Such a span (a face behind nearer ones, drawn
  // later by the front-to-back walk) is passed without its divides.
  static bool Hidden(const SpanContext& c, int64_t i, int64_t count, uint32_t z0, uint32_t zstep) {
    if (i < 0 || i + count > c.size) return false;
    const int64_t first = int64_t{int32_t(z0)}, last = first + (count - 1) * int64_t{int32_t(zstep)};
    constexpr int64_t LIMIT = int64_t{1} << 31;
    if (first < 0 || last < 0 || first >= LIMIT || last >= LIMIT) return false;
    return AllNearer(c.zbuf + i, count, int16_t(std::max(first, last) >> 16));
  }

  [[gnu::always_inline]] static void Scanline(const SpanContext& c, const EdgeState<NF, NI>& s, int32_t xs,
                                              int64_t count) {
    int64_t i = int64_t{s.ycur} * c.width + xs + c.offset;
    const float px = float(int64_t{xs} + 1) - s.xL;
    float U = s.fL[0] + c.dudx * px, V = s.fL[1] + c.dvdx * px, W = s.fL[2] + c.dwdx * px;
    SpanPos p;
    p.z = uint32_t(FloorToInt(W * Z_SCALE));
    SpanSteps st = c.steps;
    if (Hidden(c, i, count, p.z, st.z)) return;
    float uf = U / W, vf = V / W;
    p.u = ToPosition(uf, c.rowUp) + c.rowBias;
    p.v = ToPosition(vf, c.colUp);
    const NearDepth near = c.nearest ? NearDepth::Of(i, count, W * Z_SCALE, int32_t(st.z)) : NearDepth{};
    int64_t runs = count >> 4;
    if (const int64_t before = i < 0 ? std::min(runs, -i / SPAN_RUN) : 0; before > 0) {
      // Whole runs before the buffer (only a broken polygon starts that far out)
      // are jumped over in one step instead of being walked run by run.
      const float d = float(before * SPAN_RUN);
      W += d * c.dwdx;
      U += d * c.dudx;
      V += d * c.dvdx;
      uf = U / W;
      vf = V / W;
      p.u = ToPosition(uf, c.rowUp) + c.rowBias;
      p.v = ToPosition(vf, c.colUp);
      p.z += st.z * uint32_t(before * SPAN_RUN);
      i += before * SPAN_RUN;
      runs -= before;
    }
    if (runs > 0 && i < c.size) {
      // The divides for the end of the next run are issued before this run is
      // drawn, so that they are done by the time its steps are needed.
      const float step = 16.0f;
      float Wn = W + step * c.dwdx, Un = U + step * c.dudx, Vn = V + step * c.dvdx;
      float un = Un / Wn, vn = Vn / Wn;
      for (; runs > 0 && i < c.size; --runs) {
        st.u = RunStep(un - uf, c.rowUp);
        st.v = RunStep(vn - vf, c.colUp);
        W = Wn, U = Un, V = Vn, uf = un, vf = vn;
        Wn = W + step * c.dwdx, Un = U + step * c.dudx, Vn = V + step * c.dvdx;
        un = Un / Wn, vn = Vn / Wn;
        p = Draw(c, st, i, SPAN_RUN, p, near);
        i += SPAN_RUN;
      }
    }
    const int rest = int(count & 15);
    if (rest > 0) {
      const int k = rest - 1;
      if (k > 0) {  // for a single pixel the step is never used
        const float us = uf, vs = vf;
        const float kf = float(k);
        const float Wk = W + kf * c.dwdx;
        uf = (U + kf * c.dudx) / Wk;
        vf = (V + kf * c.dvdx) / Wk;
        st.u = ToPosition((uf - us) / kf, c.rowUp);
        st.v = ToPosition((vf - vs) / kf, c.colUp);
      }
      Draw(c, st, i, rest, p, near);
    }
  }
};
