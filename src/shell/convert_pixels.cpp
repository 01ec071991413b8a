#include "shell/convert_pixels.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "shell/shell_state.h"

namespace {

void Copy32(void* destination, const uint32_t* source, int32_t n) {
  std::memcpy(destination, source, static_cast<size_t>(n) * 4);
}

}  // namespace

void StreamPixels32(void* destination, const uint32_t* source, int32_t n) {
  auto* to = static_cast<uint8_t*>(destination);
  const auto* from = reinterpret_cast<const uint8_t*>(source);
  const size_t bytes = static_cast<size_t>(n) * 4;
  size_t done = 0;
#if defined(__SSE2__)
  if ((reinterpret_cast<uintptr_t>(to) & 15) == 0) {
    for (; done + 64 <= bytes; done += 64) {
      const __m128i* in = reinterpret_cast<const __m128i*>(from + done);
      __m128i* out = reinterpret_cast<__m128i*>(to + done);
      const __m128i a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1);
      const __m128i c = _mm_loadu_si128(in + 2), d = _mm_loadu_si128(in + 3);
      _mm_stream_si128(out, a);
      _mm_stream_si128(out + 1, b);
      _mm_stream_si128(out + 2, c);
      _mm_stream_si128(out + 3, d);
    }
    _mm_sfence();  // the streamed stores are seen before the frame is handed on
  }
#endif
  std::memcpy(to + done, from + done, bytes - done);
}

namespace {

// Green keeps only its top five bits: the mask is 0x07C0, so bit 5 stays 0.
inline uint16_t Pixel565(uint32_t p) {
  return static_cast<uint16_t>(((p >> 3) & 0x001F) | ((p >> 5) & 0x07C0) | ((p >> 8) & 0xF800));
}

inline uint16_t Pixel555(uint32_t p) {
  return static_cast<uint16_t>(((p >> 3) & 0x001F) | ((p >> 6) & 0x03E0) | ((p >> 9) & 0x7C00));
}

#if defined(__SSE2__)
// Eight pixels at a time; the same masks and shifts as the plain pixel
// functions. The 32-bit results are packed to 16 bits with signed saturation,
// so they are moved into the signed range first and back after.
template <int GreenShift, int RedShift, uint32_t GreenMask, uint32_t RedMask>
inline __m128i FourPixels(__m128i p) {
  const __m128i blue = _mm_and_si128(_mm_srli_epi32(p, 3), _mm_set1_epi32(0x001F));
  const __m128i green = _mm_and_si128(_mm_srli_epi32(p, GreenShift), _mm_set1_epi32(GreenMask));
  const __m128i red = _mm_and_si128(_mm_srli_epi32(p, RedShift), _mm_set1_epi32(RedMask));
  return _mm_sub_epi32(_mm_or_si128(_mm_or_si128(blue, green), red), _mm_set1_epi32(0x8000));
}

template <int GreenShift, int RedShift, uint32_t GreenMask, uint32_t RedMask>
int32_t Convert16Wide(uint16_t* out, const uint32_t* source, int32_t n) {
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m128i a = FourPixels<GreenShift, RedShift, GreenMask, RedMask>(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i)));
    __m128i b = FourPixels<GreenShift, RedShift, GreenMask, RedMask>(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 4)));
    __m128i packed = _mm_xor_si128(_mm_packs_epi32(a, b), _mm_set1_epi16(static_cast<short>(0x8000)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
  }
  return i;
}
#endif

// One 16-bit layout: the wide path for whole blocks, the pixel rule for the rest.
template <uint16_t (*Pixel)(uint32_t), int GreenShift, int RedShift, uint32_t GreenMask, uint32_t RedMask>
void To16(void* destination, const uint32_t* source, int32_t n) {
  auto* out = static_cast<uint16_t*>(destination);
  int32_t i = 0;
#if defined(__SSE2__)
  i = Convert16Wide<GreenShift, RedShift, GreenMask, RedMask>(out, source, n);
#endif
  for (; i < n; i++) out[i] = Pixel(source[i]);
}

struct Converter {
  int32_t bpp;
  int32_t bytesPerPixel;
  void (*convert)(void*, const uint32_t*, int32_t);
};

constexpr Converter converters[] = {
    {32, 4, Copy32},
    {16, 2, To16<Pixel565, 5, 8, 0x07C0, 0xF800>},
    {15, 2, To16<Pixel555, 6, 9, 0x03E0, 0x7C00>},
};

const Converter& ConverterFor(int32_t bpp) {
  for (const Converter& c : converters)
    if (c.bpp == bpp) return c;
  return converters[0];
}

}  // namespace

void ConvertPixelsTo(int32_t bpp, void* destination, const uint32_t* source, int32_t n) {
  ConverterFor(bpp).convert(destination, source, n);
}

void ConvertPixels(void* destination, const uint32_t* source, int32_t n) {
  ConvertPixelsTo(shellState.display.convertBpp, destination, source, n);
}

int32_t ExpectedPitch(int32_t width, int32_t bpp) { return width * ConverterFor(bpp).bytesPerPixel; }
