// The filter passes that have a vector form: cue and fog, invert, edge, blur's trail,
// shine's glow, dither's noise, the rows of dot's blocks and glanz's search,
// plainly
// and with SSE2.

#include <cstring>

#include "core/pixels.h"
#include "fx/pixel_filters.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The amount a pixel at depth z moves: 0 where nothing was drawn (z < 8),
// else 256 - min(255, z div 8), so 255 far away down to 1 near.
inline uint32_t DepthAmount(uint16_t z) {
  const uint32_t v = z >> 3;
  if (v == 0) return 0;
  return 256 - (v > 255 ? 255 : v);
}

template <bool DOWN>
void PlainDepth(uint32_t* pixels, const uint16_t* depth, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t d = DepthAmount(depth[i]);
    if (d == 0) continue;
    const uint32_t p = pixels[i];
    uint32_t result = p & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t b = (p >> shift) & 0xFF;
      result |= (DOWN ? SubByteSat(b, d) : AddByteSat(b, d)) << shift;
    }
    pixels[i] = result;
  }
}

void PlainInvert(uint32_t* pixels, int32_t count) {
  for (int32_t i = 0; i < count; ++i) pixels[i] = ~pixels[i];
}

// One even pixel of the edge filter from its own value and the sum of the
// four after it. The sum and difference are the 32-bit integer arithmetic of
// the rule (wrapping; the quarter is an arithmetic shift), so pixels whose
// top byte is set give what they always gave.
inline uint32_t EdgePixel(uint32_t p, uint32_t sum) {
  const int32_t quarter = static_cast<int32_t>(sum) >> 2;
  const uint32_t c = p - static_cast<uint32_t>(quarter);
  const uint32_t s = (c & 255) + ((c >> 8) & 255) + ((c >> 16) & 255);
  return s / 8 + (s / 4) * 257 * 256;
}

void PlainEdge(uint32_t* pixels, int32_t count) {
  // Going forward, the even pixels read after i (i + 2, i + 4) are not yet
  // written, and odd pixels are never written, so the pass works in place.
  const int32_t inner = count - 4;  // i + 4 < count: all four neighbours in the frame
  int32_t i = 0;
  for (; i < inner; i += 2) {
    const uint32_t sum = pixels[i + 1] + pixels[i + 2] + pixels[i + 3] + pixels[i + 4];
    pixels[i] = EdgePixel(pixels[i], sum);
  }
  for (; i < count - 1; i += 2) {
    uint32_t sum = 0;
    for (int32_t k = i + 1; k <= i + 4; ++k)
      if (k < count) sum += pixels[k];
    pixels[i] = EdgePixel(pixels[i], sum);
  }
}

void PlainBlur(uint32_t* trail, const uint32_t* picture, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    trail[i] = ((trail[i] >> 1) & 0x7F7F7F7Fu) + ((picture[i] >> 1) & 0x7F7F7F7Fu);
}

void PlainShine(uint32_t* frame, uint32_t* glow, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t p = frame[i], g = glow[i];
    uint32_t shown = 0, kept = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t pb = (p >> shift) & 0xFF, gb = (g >> shift) & 0xFF;
      shown |= AddByteSat(pb, gb) << shift;
      kept |= SubByteSat(AddByteSat(gb, SubByteSat(pb, 176)), 8) << shift;
    }
    frame[i] = shown;
    glow[i] = kept;
  }
}

void PlainByteNoise(uint32_t* pixels, int32_t count, const uint8_t* noise, int32_t k) {
  const auto step = static_cast<uint32_t>(k);
  for (int32_t i = 0; i < count; ++i) {
    uint32_t t = (step + noise[i]) & 255;
    const uint32_t p = pixels[i];
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t b = (p >> shift) & 0xFF;
      t = (t + step) & 255;
      // One of the two differences is 0: (t - b) div 16 where t > b, else b - t.
      result |= (SubByteSat(t, b) / 16 | SubByteSat(b, t)) << shift;
    }
    pixels[i] = result;
  }
}

void PlainLuminanceNoise(uint32_t* pixels, int32_t count, uint8_t* noise, int32_t k) {
  const uint32_t q = static_cast<uint32_t>(k) / 8;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t threshold = (noise[i] + static_cast<uint32_t>(k)) & 127;
    noise[i] = static_cast<uint8_t>(threshold);
    const uint32_t p = pixels[i];
    const uint32_t lum = ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) / 4;
    uint32_t blue, grey;
    if (lum > threshold) {
      grey = lum - threshold;
      blue = q + grey;
    } else {
      grey = blue = (threshold - lum) / 16;
    }
    pixels[i] = (p & 0xFF000000u) | blue | grey << 8 | grey << 16;
  }
}

void PlainDotSumRow(const uint32_t* row, int32_t count, uint64_t* sums) {
  for (int32_t j = 0; j < count; ++j) {
    sums[0] += row[j] & 0xFF;
    sums[1] += (row[j] >> 8) & 0xFF;
    sums[2] += (row[j] >> 16) & 0xFF;
  }
}

void PlainDotPaintRow(uint32_t* row, int32_t count, const uint8_t* mask, uint32_t average) {
  for (int32_t j = 0; j < count; ++j) {
    uint32_t p = 0;
    for (int shift = 0; shift < 24; shift += 8) p |= SubByteSat((average >> shift) & 0xFF, mask[j]) << shift;
    row[j] = p;
  }
}

int32_t PlainFirstWhiteOf8(const uint32_t* row) {
  for (int32_t i = 0; i < 8; ++i)
    if (row[i] == 0x00FFFFFFu) return i;
  return -1;
}

#if defined(__SSE2__)

// The amounts of four pixels (32-bit lanes holding d) as the bytes d, d, d, 0
// of each pixel, so the top byte never moves.
inline __m128i ColourBytes(__m128i amounts) {
  return _mm_or_si128(amounts, _mm_or_si128(_mm_slli_epi32(amounts, 8), _mm_slli_epi32(amounts, 16)));
}

// Eight pixels at a time; the amount is 0 where v is 0, so those pixels keep
// their value without a branch.
template <bool DOWN>
void Sse2Depth(uint32_t* pixels, const uint16_t* depth, int32_t count) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i limit = _mm_set1_epi16(255);
  const __m128i full = _mm_set1_epi16(256);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i z = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depth + i));
    const __m128i v = _mm_min_epi16(_mm_srli_epi16(z, 3), limit);  // 0..8191, so a signed minimum works
    const __m128i d = _mm_andnot_si128(_mm_cmpeq_epi16(v, zero), _mm_sub_epi16(full, v));
    __m128i* p = reinterpret_cast<__m128i*>(pixels + i);
    const __m128i low = ColourBytes(_mm_unpacklo_epi16(d, zero));
    const __m128i high = ColourBytes(_mm_unpackhi_epi16(d, zero));
    const __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1);
    _mm_storeu_si128(p, DOWN ? _mm_subs_epu8(a, low) : _mm_adds_epu8(a, low));
    _mm_storeu_si128(p + 1, DOWN ? _mm_subs_epu8(b, high) : _mm_adds_epu8(b, high));
  }
  PlainDepth<DOWN>(pixels + i, depth + i, count - i);
}

void Sse2Invert(uint32_t* pixels, int32_t count) {
  const __m128i ones = _mm_set1_epi32(-1);
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    __m128i* p = reinterpret_cast<__m128i*>(pixels + i);
    _mm_storeu_si128(p, _mm_xor_si128(_mm_loadu_si128(p), ones));
  }
  PlainInvert(pixels + i, count - i);
}

// Four pixels at a time, every lane worked out and only the even ones
// stored: a block reads up to 7 pixels on, none of which is written yet.
void Sse2Edge(uint32_t* pixels, int32_t count) {
  const __m128i low = _mm_set1_epi32(0xFF);
  const __m128i even = _mm_set_epi32(0, -1, 0, -1);
  int32_t i = 0;
  for (; i + 8 <= count; i += 4) {
    const auto at = [&](int32_t k) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i + k));
    };
    const __m128i p = at(0);
    const __m128i sum = _mm_add_epi32(_mm_add_epi32(at(1), at(2)), _mm_add_epi32(at(3), at(4)));
    const __m128i c = _mm_sub_epi32(p, _mm_srai_epi32(sum, 2));
    const __m128i s = _mm_add_epi32(
        _mm_and_si128(c, low),
        _mm_add_epi32(_mm_and_si128(_mm_srli_epi32(c, 8), low), _mm_and_si128(_mm_srli_epi32(c, 16), low)));
    const __m128i quarter = _mm_srli_epi32(s, 2);
    const __m128i out = _mm_or_si128(_mm_srli_epi32(s, 3),
                                     _mm_or_si128(_mm_slli_epi32(quarter, 8), _mm_slli_epi32(quarter, 16)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i),
                     _mm_or_si128(_mm_and_si128(even, out), _mm_andnot_si128(even, p)));
  }
  PlainEdge(pixels + i, count - i);  // i is even: the rest starts on an even pixel
}

void Sse2Blur(uint32_t* trail, const uint32_t* picture, int32_t count) {
  const __m128i mask = _mm_set1_epi8(0x7F);
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(trail + i));
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture + i));
    t = _mm_and_si128(_mm_srli_epi32(t, 1), mask);
    p = _mm_and_si128(_mm_srli_epi32(p, 1), mask);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(trail + i), _mm_add_epi8(t, p));
  }
  PlainBlur(trail + i, picture + i, count - i);
}

void Sse2Shine(uint32_t* frame, uint32_t* glow, int32_t count) {
  const __m128i bright = _mm_set1_epi8(static_cast<char>(176));
  const __m128i fade = _mm_set1_epi8(8);
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + i));
    const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(glow + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(frame + i), _mm_adds_epu8(p, g));
    const __m128i fed = _mm_adds_epu8(g, _mm_subs_epu8(p, bright));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(glow + i), _mm_subs_epu8(fed, fade));
  }
  PlainShine(frame + i, glow + i, count - i);
}

// Four pixels at a time: t of byte j depends only on the pixel's noise byte
// and j, so it needs no chain from byte to byte.
void Sse2ByteNoise(uint32_t* pixels, int32_t count, const uint8_t* noise, int32_t k) {
  const auto step = static_cast<uint32_t>(k);
  const uint32_t steps =
      ((2 * step) & 255) | ((3 * step) & 255) << 8 | ((4 * step) & 255) << 16 | ((5 * step) & 255) << 24;
  const __m128i offsets = _mm_set1_epi32(static_cast<int32_t>(steps));
  const __m128i low = _mm_set1_epi8(0x0F);
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    int32_t four;
    std::memcpy(&four, noise + i, 4);
    __m128i t = _mm_cvtsi32_si128(four);
    t = _mm_unpacklo_epi8(t, t);
    t = _mm_unpacklo_epi16(t, t);  // each pixel's noise byte in all four of its bytes
    t = _mm_add_epi8(t, offsets);
    __m128i* p = reinterpret_cast<__m128i*>(pixels + i);
    const __m128i b = _mm_loadu_si128(p);
    const __m128i above = _mm_and_si128(_mm_srli_epi16(_mm_subs_epu8(t, b), 4), low);
    _mm_storeu_si128(p, _mm_or_si128(above, _mm_subs_epu8(b, t)));
  }
  PlainByteNoise(pixels + i, count - i, noise + i, k);
}

// Four pixels at a time in 32-bit lanes (every value fits 0..255).
void Sse2LuminanceNoise(uint32_t* pixels, int32_t count, uint8_t* noise, int32_t k) {
  const __m128i low = _mm_set1_epi32(0xFF);
  const __m128i top = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  const __m128i seven = _mm_set1_epi8(127);
  const __m128i step = _mm_set1_epi8(static_cast<char>(k));
  const __m128i lift = _mm_set1_epi32(k / 8);
  const __m128i zero = _mm_setzero_si128();
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    int32_t four;
    std::memcpy(&four, noise + i, 4);
    __m128i n = _mm_and_si128(_mm_add_epi8(_mm_cvtsi32_si128(four), step), seven);
    four = _mm_cvtsi128_si32(n);
    std::memcpy(noise + i, &four, 4);
    n = _mm_unpacklo_epi16(_mm_unpacklo_epi8(n, zero), zero);
    __m128i* at = reinterpret_cast<__m128i*>(pixels + i);
    const __m128i p = _mm_loadu_si128(at);
    const __m128i sum = _mm_add_epi32(
        _mm_and_si128(p, low),
        _mm_add_epi32(_mm_and_si128(_mm_srli_epi32(p, 8), low), _mm_and_si128(_mm_srli_epi32(p, 16), low)));
    const __m128i lum = _mm_srli_epi32(sum, 2);
    const __m128i above = _mm_cmpgt_epi32(lum, n);
    const __m128i grey = _mm_or_si128(_mm_and_si128(above, _mm_sub_epi32(lum, n)),
                                      _mm_andnot_si128(above, _mm_srli_epi32(_mm_sub_epi32(n, lum), 4)));
    const __m128i blue = _mm_add_epi32(grey, _mm_and_si128(above, lift));
    const __m128i grey2 = _mm_or_si128(_mm_slli_epi32(grey, 8), _mm_slli_epi32(grey, 16));
    _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(p, top), _mm_or_si128(blue, grey2)));
  }
  PlainLuminanceNoise(pixels + i, count - i, noise + i, k);
}

// Four pixels at a time: each colour byte masked out and summed by SAD into
// two 64-bit lanes.
void Sse2DotSumRow(const uint32_t* row, int32_t count, uint64_t* sums) {
  const __m128i low = _mm_set1_epi32(0xFF);
  const __m128i zero = _mm_setzero_si128();
  __m128i blue = zero, green = zero, red = zero;
  int32_t j = 0;
  for (; j + 4 <= count; j += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j));
    blue = _mm_add_epi64(blue, _mm_sad_epu8(_mm_and_si128(p, low), zero));
    green = _mm_add_epi64(green, _mm_sad_epu8(_mm_and_si128(_mm_srli_epi32(p, 8), low), zero));
    red = _mm_add_epi64(red, _mm_sad_epu8(_mm_and_si128(_mm_srli_epi32(p, 16), low), zero));
  }
  uint64_t lanes[2];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), blue);
  sums[0] += lanes[0] + lanes[1];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), green);
  sums[1] += lanes[0] + lanes[1];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), red);
  sums[2] += lanes[0] + lanes[1];
  PlainDotSumRow(row + j, count - j, sums);
}

// Four pixels at a time: each mask byte spread over its pixel; the average's
// top byte is 0, so the pixels' top bytes come out 0.
void Sse2DotPaintRow(uint32_t* row, int32_t count, const uint8_t* mask, uint32_t average) {
  const __m128i colour = _mm_set1_epi32(static_cast<int32_t>(average));
  int32_t j = 0;
  for (; j + 4 <= count; j += 4) {
    int32_t four;
    std::memcpy(&four, mask + j, 4);
    __m128i m = _mm_cvtsi32_si128(four);
    m = _mm_unpacklo_epi8(m, m);
    m = _mm_unpacklo_epi16(m, m);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + j), _mm_subs_epu8(colour, m));
  }
  PlainDotPaintRow(row + j, count - j, mask + j, average);
}

// Both halves compared at once; the lowest set lane of the mask is the first.
int32_t Sse2FirstWhiteOf8(const uint32_t* row) {
  const __m128i white = _mm_set1_epi32(0x00FFFFFF);
  const __m128i a = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)), white);
  const __m128i b = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4)), white);
  const int bits = _mm_movemask_ps(_mm_castsi128_ps(a)) | _mm_movemask_ps(_mm_castsi128_ps(b)) << 4;
  return bits ? __builtin_ctz(static_cast<unsigned>(bits)) : -1;
}

constexpr FilterKernels SSE2_FILTERS = {
    .depthCue = Sse2Depth<true>,
    .depthFog = Sse2Depth<false>,
    .invertFrame = Sse2Invert,
    .edgeFilter = Sse2Edge,
    .blurTrail = Sse2Blur,
    .shineGlow = Sse2Shine,
    .byteNoise = Sse2ByteNoise,
    .luminanceNoise = Sse2LuminanceNoise,
    .dotSumRow = Sse2DotSumRow,
    .dotPaintRow = Sse2DotPaintRow,
    .firstWhiteOf8 = Sse2FirstWhiteOf8,
};

#endif

}  // namespace

const FilterKernels PLAIN_FILTERS = {
    .depthCue = PlainDepth<true>,
    .depthFog = PlainDepth<false>,
    .invertFrame = PlainInvert,
    .edgeFilter = PlainEdge,
    .blurTrail = PlainBlur,
    .shineGlow = PlainShine,
    .byteNoise = PlainByteNoise,
    .luminanceNoise = PlainLuminanceNoise,
    .dotSumRow = PlainDotSumRow,
    .dotPaintRow = PlainDotPaintRow,
    .firstWhiteOf8 = PlainFirstWhiteOf8,
};

const FilterKernels* Sse2Filters() {
#if defined(__SSE2__)
  return &SSE2_FILTERS;
#else
  return nullptr;
#endif
}

namespace {

#if defined(__SSE2__)
// The SSE2 kernels, but for blurTrail where clang turns the plain loop into
// faster vector code than the intrinsics (bench_fx's blurTrail pair: plain
// 137 against 159 ps a pixel); GCC 12 at -O2 does not (641 against 158).
constexpr FilterKernels MakeActiveFilters() {
  FilterKernels k = SSE2_FILTERS;
#if defined(__clang__)
  k.blurTrail = PlainBlur;
#endif
  return k;
}
constexpr FilterKernels ACTIVE_FILTERS = MakeActiveFilters();
#endif

}  // namespace

const FilterKernels& ActiveFilters() {
#if defined(__SSE2__)
  return ACTIVE_FILTERS;
#else
  return PLAIN_FILTERS;
#endif
}
