/*
 * Adds and subtracts brightness with bytes that stop at 0 and 255 instead of wrapping. Runs of
 * whole pixels go through a kernel table picked by ActiveSaturate, where SSE2 takes blocks of
 * eight and the plain kernels finish the rest. Rectangles are first clipped by ClipRect and then
 * walked row by row; the grey ones work pixel by pixel and spare the top byte.
 */
#include "pd3d/saturate.h"

#include "core/pixels.h"
#include "pd3d/blit.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// 0x12 becomes 0x12121212, one copy for each byte of a pixel.
uint32_t Repeat(uint8_t value) { return value * 0x01010101u; }

void PlainAddValue(uint32_t* pixels, int32_t count, uint8_t value) {
  const uint32_t v = Repeat(value);
  for (int32_t i = 0; i < count; ++i) pixels[i] = AddSatBytes(pixels[i], v);
}

void PlainSubValue(uint32_t* pixels, int32_t count, uint8_t value) {
  const uint32_t v = Repeat(value);
  for (int32_t i = 0; i < count; ++i) pixels[i] = SubSatBytes(pixels[i], v);
}

void PlainAddPixels(uint32_t* pixels, const uint32_t* add, int32_t count) {
  for (int32_t i = 0; i < count; ++i) pixels[i] = AddSatBytes(pixels[i], add[i]);
}

#if defined(__SSE2__)

// Here i counts pixels, not registers, so i + 4 is where the next register starts.
__m128i* At(uint32_t* p, int32_t i) { return reinterpret_cast<__m128i*>(p + i); }
__m128i Load(const uint32_t* p, int32_t i) {
  // An unaligned load, since a clipped row can start at any pixel and not just on a 16-byte
  // boundary.
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
}

// Eight pixels per step (two registers, so the loop's own work stays small
// beside the memory traffic); the remainder goes through the plain kernel.
template <__m128i (*Op)(__m128i, __m128i), void (*Rest)(uint32_t*, int32_t, uint8_t)>
void Sse2ValueOp(uint32_t* pixels, int32_t count, uint8_t value) {
  // The cast to char keeps the bit pattern, and Op treats the bytes as unsigned, so 200 still acts
  // as 200.
  const __m128i v = _mm_set1_epi8(static_cast<char>(value));
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i a = Op(Load(pixels, i), v), b = Op(Load(pixels, i + 4), v);
    _mm_storeu_si128(At(pixels, i), a);
    _mm_storeu_si128(At(pixels, i + 4), b);
  }
  // For 19 pixels the loop takes two steps, 16 pixels, and Rest gets 3; a count below 8 goes to
  // Rest whole.
  Rest(pixels + i, count - i, value);
}

void Sse2AddPixels(uint32_t* pixels, const uint32_t* add, int32_t count) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i a = _mm_adds_epu8(Load(pixels, i), Load(add, i));
    const __m128i b = _mm_adds_epu8(Load(pixels, i + 4), Load(add, i + 4));
    _mm_storeu_si128(At(pixels, i), a);
    _mm_storeu_si128(At(pixels, i + 4), b);
  }
  PlainAddPixels(pixels + i, add + i, count - i);
}

__m128i AddUnsigned(__m128i a, __m128i b) { return _mm_adds_epu8(a, b); }
__m128i SubUnsigned(__m128i a, __m128i b) { return _mm_subs_epu8(a, b); }

constexpr SaturateKernels SSE2_KERNELS = {
    .addValue = Sse2ValueOp<AddUnsigned, PlainAddValue>,
    .subValue = Sse2ValueOp<SubUnsigned, PlainSubValue>,
    .addPixels = Sse2AddPixels,
};

#endif

// Only the upper end is clamped: a negative v would wrap (-1 to 255), so the callers test v > 0
// first.
uint8_t ClampValue(int32_t v) { return static_cast<uint8_t>(v > 255 ? 255 : v); }

// Colour bytes only: the top byte of the frame pixel stays.
uint32_t AddGrey(uint32_t pixel, uint32_t g) { return AddSatRGB(pixel, RepeatByte(g)); }
uint32_t SubGrey(uint32_t pixel, uint32_t g) { return SubSatRGB(pixel, RepeatByte(g)); }

template <uint32_t (*Op)(uint32_t, uint32_t)>
void GreyRect(uint32_t* frame, int32_t frameWidth, int32_t frameHeight, int32_t x, int32_t y,
              const uint8_t* grey, int32_t width, int32_t height) {
  const RectClip c = ClipRect(frameWidth, frameHeight, x, y, width, height);
  for (int32_t row = 0; row < c.rows; ++row) {
    // Widened before multiplying so that the pixel index cannot overflow 32 bits; rows advance by
    // the full frame width, not the clipped one.
    uint32_t* out = frame + static_cast<int64_t>(c.frameY + row) * frameWidth + c.frameX;
    const uint8_t* in = grey + static_cast<int64_t>(c.imageY + row) * width + c.imageX;
    // A zero grey byte would change nothing, so its frame pixel is not written at all.
    for (int32_t k = 0; k < c.columns; ++k)
      if (in[k]) out[k] = Op(out[k], in[k]);
  }
}

}  // namespace

const SaturateKernels PLAIN_SATURATE = {
    .addValue = PlainAddValue,
    .subValue = PlainSubValue,
    .addPixels = PlainAddPixels,
};

const SaturateKernels* Sse2Saturate() {
#if defined(__SSE2__)
  return &SSE2_KERNELS;
#else
  return nullptr;
#endif
}

const SaturateKernels& ActiveSaturate() {
  // Null here means a build without SSE2; the choice follows from the build, not from a test at
  // run time.
  const SaturateKernels* sse2 = Sse2Saturate();
  return sse2 ? *sse2 : PLAIN_SATURATE;
}

void AddSaturate(uint32_t* frame, int32_t count, int32_t v) {
  if (v > 0 && count > 0) ActiveSaturate().addValue(frame, count, ClampValue(v));
}

void SubSaturate(uint32_t* frame, int32_t count, int32_t v) {
  if (v > 0 && count > 0) ActiveSaturate().subValue(frame, count, ClampValue(v));
}

RectClip ClipRect(int32_t frameWidth, int32_t frameHeight, int32_t x, int32_t y, int32_t width,
                  int32_t height) {
  // In 64 bits: a rectangle far outside must not wrap around into the frame.
  const int64_t x0 = x > 0 ? x : 0, y0 = y > 0 ? y : 0;
  const int64_t x1 = static_cast<int64_t>(x) + width, y1 = static_cast<int64_t>(y) + height;
  const int64_t right = x1 < frameWidth ? x1 : frameWidth, bottom = y1 < frameHeight ? y1 : frameHeight;
  RectClip c{};
  // c is still all zeros here, so the callers' row loops do not run. Past this test the offsets
  // and sizes lie within the frame and the image, so the narrowing casts below lose nothing.
  if (width <= 0 || height <= 0 || right <= x0 || bottom <= y0) return c;
  c.frameX = static_cast<int32_t>(x0);
  c.frameY = static_cast<int32_t>(y0);
  // With frameWidth 320, x = -10 and width 50: x0 = 0 and right = 40, so the first 10 image
  // columns are skipped and 40 are drawn.
  c.imageX = static_cast<int32_t>(x0 - x);
  c.imageY = static_cast<int32_t>(y0 - y);
  c.columns = static_cast<int32_t>(right - x0);
  c.rows = static_cast<int32_t>(bottom - y0);
  return c;
}

void AddGreyRect(uint32_t* frame, int32_t frameWidth, int32_t frameHeight, int32_t x, int32_t y,
                 const uint8_t* grey, int32_t width, int32_t height) {
  GreyRect<AddGrey>(frame, frameWidth, frameHeight, x, y, grey, width, height);
}

void SubGreyRect(uint32_t* frame, int32_t frameWidth, int32_t frameHeight, int32_t x, int32_t y,
                 const uint8_t* grey, int32_t width, int32_t height) {
  GreyRect<SubGrey>(frame, frameWidth, frameHeight, x, y, grey, width, height);
}

void AddImageRect(uint32_t* frame, int32_t frameWidth, int32_t frameHeight, int32_t x, int32_t y,
                  const uint32_t* image, int32_t width, int32_t height) {
  const RectClip c = ClipRect(frameWidth, frameHeight, x, y, width, height);
  // Fetched once for all rows; the kernels take whole pixels, so the image's top byte is added to
  // the frame's as well.
  const SaturateKernels& kernels = ActiveSaturate();
  for (int32_t row = 0; row < c.rows; ++row)
    kernels.addPixels(frame + static_cast<int64_t>(c.frameY + row) * frameWidth + c.frameX,
                      image + static_cast<int64_t>(c.imageY + row) * width + c.imageX, c.columns);
}
