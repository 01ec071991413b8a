/*
 * Resizes 32-bit images and 8-bit maps by picking single source pixels, with no blending, and
 * turns a colour pixel into grey. Both resamplers share one template, which puts its result in a
 * new pmalloc block and leaves the source alone. The scaled BMP readers load first and resample
 * only when the size differs.
 */
#include "core/image.h"
#include "core/stackheap.h"

namespace {

// Positions advance by a fractional step and are truncated: width 2 to 4 gives step 0.5 and
// columns 0, 0, 1, 1.
template <typename T>
T* Resample(const T* source, int32_t width, int32_t height, int32_t newWidth, int32_t newHeight) {
  if (newWidth <= 0 || newHeight <= 0 || !ImageSizeFits(newWidth, newHeight, sizeof(T))) return nullptr;
  T* out = static_cast<T*>(pmalloc(static_cast<int32_t>(sizeof(T)) * newWidth * newHeight));
  if (!out) return nullptr;
  const float stepX = static_cast<float>(width) / static_cast<float>(newWidth);
  const float stepY = static_cast<float>(height) / static_cast<float>(newHeight);
  T* o = out;
  float fy = 0.0f;
  for (int32_t y = 0; y < newHeight; ++y) {
    int32_t row = static_cast<int32_t>(fy);  // truncation
    if (row > height - 1) row = height - 1;  // rounding of the sums can never pass the last row
    const T* sourceRow = source + static_cast<int64_t>(row) * width;
    float fx = 0.0f;
    for (int32_t x = 0; x < newWidth; ++x) {
      int32_t column = static_cast<int32_t>(fx);
      if (column > width - 1) column = width - 1;
      *o++ = sourceRow[column];
      fx += stepX;
    }
    fy += stepY;
  }
  return out;
}

}  // namespace

// With a heap of 100 bytes, 4 per pixel and height 10, the limit is 100 / 4 / 10 = 2: width 2
// passes, 3 fails.
bool ImageSizeFits(int64_t width, int64_t height, int64_t bytesPerPixel) {
  // Divisions, not a product: the product of two 32-bit sides and 4 overflows 64 bits.
  return width > 0 && height > 0 && bytesPerPixel > 0 && width <= STACK_HEAP_SIZE / bytesPerPixel / height;
}

uint32_t* ResampleImage(const uint32_t* source, int32_t width, int32_t height, int32_t newWidth,
                        int32_t newHeight) {
  return Resample(source, width, height, newWidth, newHeight);
}

unsigned char* ResampleMap(const unsigned char* source, int32_t width, int32_t height, int32_t newWidth,
                           int32_t newHeight) {
  return Resample(source, width, height, newWidth, newHeight);
}

unsigned char GreyOfPixel(uint32_t pixel) {
  const uint32_t b = pixel & 0xFF, g = pixel >> 8 & 0xFF, r = pixel >> 16 & 0xFF;
  // The weights sum to 256 and 128 rounds, so white gives 65408 >> 8 = 255 and fits the byte.
  return static_cast<unsigned char>((r * 77 + g * 150 + b * 29 + 128) >> 8);  // ITU-R 601 weights in 1/256
}

uint32_t* ReadBmpScaled(const char* name, int32_t width, int32_t height) {
  int32_t w = 0, h = 0;
  uint32_t* image = ReadBmp(name, &w, &h);
  if (!image || (w == width && h == height)) return image;
  // Null if the wanted size is refused; the loaded image is freed either way.
  uint32_t* scaled = ResampleImage(image, w, h, width, height);
  pfree(image);
  return scaled;
}

unsigned char* ReadBmp8Scaled(const char* name, int32_t width, int32_t height) {
  int32_t w = 0, h = 0;
  unsigned char* map = ReadBmp8(name, &w, &h);
  if (!map || (w == width && h == height)) return map;
  unsigned char* scaled = ResampleMap(map, w, h, width, height);
  pfree(map);
  return scaled;
}
