#include "platform/offline/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

// libpng reports errors by longjmp; nothing with a destructor lives across it.
int WriteRows(std::FILE* file, const std::vector<png_bytep>& rows, int32_t width, int32_t height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return 0;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return 0;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return 1;
}

}  // namespace

int WritePng(const char* path, const void* pixels, int32_t width, int32_t height, int32_t pitch) {
  if (width <= 0 || height <= 0) return 0;
  std::vector<png_byte> rgb(static_cast<size_t>(width) * height * 3);
  std::vector<png_bytep> rows(height);
  const auto* base = static_cast<const uint8_t*>(pixels);
  for (int32_t y = 0; y < height; y++) {
    const auto* src = reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * pitch);
    png_bytep row = &rgb[static_cast<size_t>(y) * width * 3];
    for (int32_t x = 0; x < width; x++) {
      row[x * 3 + 0] = static_cast<png_byte>(src[x] >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(src[x]);
    }
    rows[y] = row;
  }
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return 0;
  int ok = WriteRows(file, rows, width, height);
  if (std::fclose(file) != 0) ok = 0;
  return ok;
}
