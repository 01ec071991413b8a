/*
 * Blends one run of pixels into another, treating the four bytes of a pixel alike. Each blend
 * exists as a plain loop and, where the build targets SSE2, as a vector version that does eight
 * pixels per step and leaves the remainder to the plain loop. Callers reach them through a
 * BlendKernels table, so a change to one version's arithmetic must be made in the other too.
 */
#include "fx/blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

int32_t Byte(uint32_t pixel, int shift) { return static_cast<int32_t>((pixel >> shift) & 0xFF); }
int32_t Floor0(int32_t v) { return v > 0 ? v : 0; }
int32_t Cap255(int32_t v) { return v < 255 ? v : 255; }

// At a = 0 the result is p, at a = 255 it is t. In between both pictures are darkened first: p =
// 200, t = 100, a = 100 gives 100 + 0 = 100. The sum stays within 255 by itself, since two
// positive terms add up to p + t - 255.
int32_t CrossFadeByte(int32_t t, int32_t p, int32_t a) {
  return Cap255(Floor0(p - a) + Floor0(t - (255 - a)));
}

void PlainCrossFade(uint32_t* target, const uint32_t* other, int32_t count, uint8_t a) {
  for (int32_t i = 0; i < count; ++i) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
      result |= static_cast<uint32_t>(CrossFadeByte(Byte(target[i], shift), Byte(other[i], shift), a))
                << shift;
    target[i] = result;
  }
}

// At a = 0 the other picture is added in full, at a = 255 the target stays as it is.
void PlainAddFaded(uint32_t* target, const uint32_t* other, int32_t count, uint8_t a) {
  for (int32_t i = 0; i < count; ++i) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
      result |= static_cast<uint32_t>(Cap255(Byte(target[i], shift) + Floor0(Byte(other[i], shift) - a)))
                << shift;
    target[i] = result;
  }
}

void PlainMaskFade(uint32_t* target, const uint32_t* other, const uint32_t* mask, int32_t count, int32_t c) {
  for (int32_t i = 0; i < count; ++i) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      // A mask byte of 100 with c = -40 gives m = 60. At c = -255 every m is 0 and the other
      // picture shows alone; at c = 255 every m is 255 and the target stays.
      const int32_t m = Cap255(Floor0(Byte(mask[i], shift) + c));
      result |= static_cast<uint32_t>(CrossFadeByte(Byte(target[i], shift), Byte(other[i], shift), m))
                << shift;
    }
    target[i] = result;
  }
}

#if defined(__SSE2__)

// The unaligned load and store let a run start at any pixel.
__m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// The cast keeps the low eight bits, so 200 stays the byte 200 for the unsigned operations.
__m128i Splat(int32_t v) { return _mm_set1_epi8(static_cast<char>(v)); }

// Eight pixels per step, two registers at a time, so the loop's own work stays
// small beside the memory traffic; the remainder goes through the plain kernel.
template <typename Blend>
int32_t EightAtATime(uint32_t* target, int32_t count, Blend blend) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i a = blend(i), b = blend(i + 4);
    Store(target + i, a);
    Store(target + i + 4, b);
  }
  // The number of pixels done, a multiple of 8: for a count of 21 it is 16, and the caller
  // finishes 5.
  return i;
}

void Sse2CrossFade(uint32_t* target, const uint32_t* other, int32_t count, uint8_t a) {
  const __m128i va = Splat(a), vb = Splat(255 - a);
  const int32_t i = EightAtATime(target, count, [&](int32_t k) {
    return _mm_adds_epu8(_mm_subs_epu8(Load(other + k), va), _mm_subs_epu8(Load(target + k), vb));
  });
  PlainCrossFade(target + i, other + i, count - i, a);
}

void Sse2AddFaded(uint32_t* target, const uint32_t* other, int32_t count, uint8_t a) {
  const __m128i va = Splat(a);
  const int32_t i = EightAtATime(target, count, [&](int32_t k) {
    return _mm_adds_epu8(Load(target + k), _mm_subs_epu8(Load(other + k), va));
  });
  PlainAddFaded(target + i, other + i, count - i, a);
}

// m = M + c saturated; only one of the two directions is needed per frame.
void Sse2MaskFade(uint32_t* target, const uint32_t* other, const uint32_t* mask, int32_t count, int32_t c) {
  const __m128i amount = Splat(c > 0 ? c : -c), ones = _mm_set1_epi8(-1);
  auto blend = [&](__m128i m, int32_t k) {
    const __m128i rest = _mm_xor_si128(m, ones);  // 255 - m
    return _mm_adds_epu8(_mm_subs_epu8(Load(other + k), m), _mm_subs_epu8(Load(target + k), rest));
  };
  // Adding a positive amount can only pass 255 and subtracting one can only pass 0, so a single
  // saturating operation matches the plain kernel's two clamps.
  const int32_t i =
      c >= 0 ? EightAtATime(target, count,
                            [&](int32_t k) { return blend(_mm_adds_epu8(Load(mask + k), amount), k); })
             : EightAtATime(target, count,
                            [&](int32_t k) { return blend(_mm_subs_epu8(Load(mask + k), amount), k); });
  PlainMaskFade(target + i, other + i, mask + i, count - i, c);
}

constexpr BlendKernels SSE2_KERNELS = {
    .crossFade = Sse2CrossFade,
    .addFaded = Sse2AddFaded,
    .maskFade = Sse2MaskFade,
};

#endif

}  // namespace

const BlendKernels PLAIN_BLEND = {
    .crossFade = PlainCrossFade,
    .addFaded = PlainAddFaded,
    .maskFade = PlainMaskFade,
};

const BlendKernels* Sse2Blend() {
#if defined(__SSE2__)
  return &SSE2_KERNELS;
#else
  return nullptr;
#endif
}

// The choice is settled when the program is built; the processor is not asked at run time.
const BlendKernels& ActiveBlend() {
  const BlendKernels* sse2 = Sse2Blend();
  return sse2 ? *sse2 : PLAIN_BLEND;
}
