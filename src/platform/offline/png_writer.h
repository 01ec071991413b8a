#pragma once
// Writes 32-bit pictures (0x00RRGGBB, top row first) as 8-bit RGB PNG files.
//
// Our own encoder, chosen by measurement (bench/png_writer.cpp): every row
// filtered with Sub, then one DEFLATE block whose only matches repeat the
// pixel before or the bytes above (frame_deflate.h). On rendered frames it is
// about five times as fast as libpng with zlib at level 1, for a few per cent
// more bytes.

#include <cstdint>
#include <vector>

// The one filter every row gets (PNG filter types 0, 1 and 2).
enum PngRowFilter : int32_t {
  PNG_ROW_FILTER_NONE = 0,
  PNG_ROW_FILTER_SUB = 1,
  PNG_ROW_FILTER_UP = 2,
};

struct PngSettings {
  int32_t rowFilter = PNG_ROW_FILTER_SUB;
};

// The picture as PNG bytes in out (replaced); pitch in bytes between rows.
// 1 on success, 0 for a size or setting it cannot encode.
int EncodePng(const void* pixels, int32_t width, int32_t height, int32_t pitch, std::vector<uint8_t>* out,
              const PngSettings& settings = PngSettings{});

// Encodes and writes the file. 1 on success, 0 when the file cannot be written.
int WritePng(const char* path, const void* pixels, int32_t width, int32_t height, int32_t pitch);

// Writes bytes to a new file (replacing one of that name). 1 on success.
int WriteFileBytes(const char* path, const std::vector<uint8_t>& bytes);
