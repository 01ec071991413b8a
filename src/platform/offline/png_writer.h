#pragma once
// Writes 32-bit pictures (0x00RRGGBB, top row first) as 8-bit RGB PNG files.
//
// Settings, chosen by measurement (bench/png_writer.cpp): every row filtered
// with Sub and zlib level 1. Against libpng's adaptive filter choice at level 3
// that encodes the bundled show's frames 2.5 times as fast for 4 % more bytes,
// and busy full-screen textures 2.4 times as fast for 24 % more bytes.

#include <cstdint>
#include <vector>

// How rows are filtered before compression: one filter for every row, or
// libpng's choice per row (the adaptive heuristic, which tries them all).
enum PngRowFilter : int32_t {
  PNG_ROW_FILTER_ADAPTIVE = 0,
  PNG_ROW_FILTER_NONE,
  PNG_ROW_FILTER_SUB,
  PNG_ROW_FILTER_UP,
  PNG_ROW_FILTER_PAETH,
};

struct PngSettings {
  int32_t rowFilter = PNG_ROW_FILTER_SUB;
  int32_t zlibLevel = 1;
  int32_t runLengthOnly = 0;  // zlib's run-length strategy
};

// The picture as PNG bytes in out (replaced); pitch in bytes between rows.
// 1 on success.
int EncodePng(const void* pixels, int32_t width, int32_t height, int32_t pitch, std::vector<uint8_t>* out,
              const PngSettings& settings = PngSettings{});

// Encodes and writes the file. 1 on success, 0 when the file cannot be written.
int WritePng(const char* path, const void* pixels, int32_t width, int32_t height, int32_t pitch);

// Writes bytes to a new file (replacing one of that name). 1 on success.
int WriteFileBytes(const char* path, const std::vector<uint8_t>& bytes);
