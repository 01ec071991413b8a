#include "platform/offline/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>

namespace {

constexpr int FILTER_MASKS[] = {PNG_ALL_FILTERS, PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_PAETH};
static_assert(sizeof FILTER_MASKS / sizeof FILTER_MASKS[0] == PNG_ROW_FILTER_PAETH + 1);

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// libpng reports errors by longjmp; nothing with a destructor is made across it.
// Each row is converted to RGB into `row` just before libpng takes it (a
// little faster than libpng's own byte reordering, and no whole converted copy).
int EncodeRows(std::vector<uint8_t>* out, const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
               uint8_t* row, const PngSettings& settings) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return 0;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return 0;
  }
  png_set_write_fn(png, out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, FILTER_MASKS[settings.rowFilter]);
  png_set_compression_level(png, settings.zlibLevel);
  if (settings.runLengthOnly) png_set_compression_strategy(png, Z_RLE);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; y++) {
    const auto* src = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * pitch);
    for (int32_t x = 0; x < width; x++) {
      row[x * 3 + 0] = static_cast<uint8_t>(src[x] >> 16);
      row[x * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(src[x]);
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return 1;
}

}  // namespace

int EncodePng(const void* pixels, int32_t width, int32_t height, int32_t pitch, std::vector<uint8_t>* out,
              const PngSettings& settings) {
  out->clear();
  if (width <= 0 || height <= 0 || settings.rowFilter < 0 || settings.rowFilter > PNG_ROW_FILTER_PAETH) return 0;
  out->reserve(static_cast<size_t>(width) * height / 4);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  return EncodeRows(out, static_cast<const uint8_t*>(pixels), width, height, pitch, row.data(), settings);
}

int WriteFileBytes(const char* path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return 0;
  int ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0) ok = 0;
  return ok;
}

int WritePng(const char* path, const void* pixels, int32_t width, int32_t height, int32_t pitch) {
  std::vector<uint8_t> png;
  return EncodePng(pixels, width, height, pitch, &png) && WriteFileBytes(path, png);
}
