#pragma once
// Four pixels at a time of a depth-tested world-surface run (OpSurface), with
// SSE2: the same positions, depth test, row clamp and texel as the pixel loop
// of DrawRun, so the pixels are the same; internal to the rasterizer. Groups
// whose four pixels all lose the depth test fetch no texel and store nothing.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The fields of SpanContext and SpanPos a surface run reads, so that this
// header needs no other raster header.
struct SurfaceRunIn {
  uint32_t* dest;
  int16_t* zbuf;
  const uint32_t* texture;
  int rowAt, colTop;
  uint32_t rowMask, rowLimit;
};

// Draws the whole groups of four from i up to end (end - i >= 0) and steps
// u, v, z past them; returns the index after the last group.
[[gnu::always_inline]] inline int64_t SurfaceGroups(const SurfaceRunIn& c, uint32_t du, uint32_t dv,
                                                    uint32_t dz, int64_t i, int64_t end, uint32_t& u,
                                                    uint32_t& v, uint32_t& z) {
#if defined(__SSE2__)
  const int64_t groups = (end - i) >> 2;
  if (groups <= 0) return i;
  __m128i uu = _mm_setr_epi32(int(u), int(u + du), int(u + 2 * du), int(u + 3 * du));
  __m128i vv = _mm_setr_epi32(int(v), int(v + dv), int(v + 2 * dv), int(v + 3 * dv));
  __m128i zz = _mm_setr_epi32(int(z), int(z + dz), int(z + 2 * dz), int(z + 3 * dz));
  const __m128i u4 = _mm_set1_epi32(int(4 * du)), v4 = _mm_set1_epi32(int(4 * dv)),
                z4 = _mm_set1_epi32(int(4 * dz));
  const __m128i rowAt = _mm_cvtsi32_si128(c.rowAt), colTop = _mm_cvtsi32_si128(c.colTop);
  const __m128i rowMask = _mm_set1_epi32(int(c.rowMask));
  // Row offsets stay below 2^24 (sides up to 4096), so a signed compare clamps
  // them; a texture without guard rows has no limit (rowLimit ~0).
  const __m128i limit = _mm_set1_epi32(c.rowLimit > uint32_t{INT32_MAX} ? INT32_MAX : int(c.rowLimit));
  const uint32_t* texture = c.texture;
  for (int64_t g = 0; g < groups; ++g, i += 4) {
    const __m128i depth = _mm_srai_epi32(zz, 16);
    const __m128i nz = _mm_packs_epi32(depth, depth);  // int16(z >> 16), four times
    int16_t* zb = c.zbuf + i;
    const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(zb));
    const __m128i lose = _mm_cmpgt_epi16(old, nz);
    const int lost = _mm_movemask_epi8(lose) & 0xFF;
    if (lost != 0xFF) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(zb), _mm_max_epi16(old, nz));
      __m128i row = _mm_and_si128(_mm_srl_epi32(uu, rowAt), rowMask);
      const __m128i over = _mm_cmpgt_epi32(row, limit);
      row = _mm_or_si128(_mm_andnot_si128(over, row), _mm_and_si128(over, limit));
      alignas(16) uint32_t at[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_add_epi32(row, _mm_srl_epi32(vv, colTop)));
      const __m128i texels =
          _mm_setr_epi32(int(texture[at[0]]), int(texture[at[1]]), int(texture[at[2]]), int(texture[at[3]]));
      __m128i* out = reinterpret_cast<__m128i*>(c.dest + i);
      if (lost == 0) {
        _mm_storeu_si128(out, texels);
      } else {
        const __m128i keep = _mm_unpacklo_epi16(lose, lose);
        const __m128i before = _mm_loadu_si128(out);
        _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(keep, before), _mm_andnot_si128(keep, texels)));
      }
    }
    uu = _mm_add_epi32(uu, u4);
    vv = _mm_add_epi32(vv, v4);
    zz = _mm_add_epi32(zz, z4);
  }
  const uint32_t n = uint32_t(groups) * 4;
  u += du * n;
  v += dv * n;
  z += dz * n;
  return i;
#else
  (void)c, (void)du, (void)dv, (void)dz, (void)end, (void)u, (void)v, (void)z;
  return i;
#endif
}

// True when every one of the count depths is nearer than nz (a span whose
// depths are all at most nz then loses every test).
inline bool AllNearer(const int16_t* zbuf, int64_t count, int16_t nz) {
  int64_t k = 0;
#if defined(__SSE2__)
  const __m128i limit = _mm_set1_epi16(nz);
  for (; k + 8 <= count; k += 8) {
    const __m128i depths = _mm_loadu_si128(reinterpret_cast<const __m128i*>(zbuf + k));
    if (_mm_movemask_epi8(_mm_cmpgt_epi16(depths, limit)) != 0xFFFF) return false;
  }
#endif
  for (; k < count; ++k)
    if (zbuf[k] <= nz) return false;
  return true;
}
