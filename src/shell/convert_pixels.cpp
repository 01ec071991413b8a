#include "shell/convert_pixels.h"

#include <cstddef>
#include <cstring>

#include "shell/shell_state.h"

namespace {

void Copy32(void* destination, const uint32_t* source, int32_t n) {
  std::memcpy(destination, source, static_cast<size_t>(n) * 4);
}

// Green keeps only its top five bits: the mask is 0x07C0, so bit 5 stays 0.
void To565(void* destination, const uint32_t* source, int32_t n) {
  auto* out = static_cast<uint16_t*>(destination);
  for (int32_t i = 0; i < n; i++) {
    uint32_t p = source[i];
    out[i] = static_cast<uint16_t>(((p >> 3) & 0x001F) | ((p >> 5) & 0x07C0) | ((p >> 8) & 0xF800));
  }
}

void To555(void* destination, const uint32_t* source, int32_t n) {
  auto* out = static_cast<uint16_t*>(destination);
  for (int32_t i = 0; i < n; i++) {
    uint32_t p = source[i];
    out[i] = static_cast<uint16_t>(((p >> 3) & 0x001F) | ((p >> 6) & 0x03E0) | ((p >> 9) & 0x7C00));
  }
}

struct Converter {
  int32_t bpp;
  int32_t bytesPerPixel;
  void (*convert)(void*, const uint32_t*, int32_t);
};

constexpr Converter converters[] = {
    {32, 4, Copy32},
    {16, 2, To565},
    {15, 2, To555},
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
