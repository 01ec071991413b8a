/*
 * Builds uncompressed BMP files in memory. Header makes the 54 fixed bytes and leaves zeroed room
 * for a palette; the two builders then append the rows, each padded to 4 bytes. Both take images
 * with the top row first and use RowAt to pick the source row for each stored row. They compute
 * the stride again for themselves, and it must agree with the one in Header, which sets the sizes
 * recorded in the file.
 */
#include "lib/bmp_writer.h"

#include <cstddef>

#include "core/byte_order.h"

namespace {

constexpr int32_t HEADER_BYTES = 54;

std::vector<unsigned char> Header(int32_t width, int32_t height, int32_t bits, int32_t paletteBytes,
                                  bool topDown) {
  // Rounds the row's bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) /
  // 32 = 4 words, so 16 bytes.
  const int32_t stride = (width * bits + 31) / 32 * 4;
  const int32_t dataOffset = HEADER_BYTES + paletteBytes;
  std::vector<unsigned char> out(static_cast<size_t>(dataOffset), 0);
  out[0] = 'B';
  out[1] = 'M';
  StoreLe32(&out[2], static_cast<uint32_t>(dataOffset + stride * height));
  StoreLe32(&out[10], static_cast<uint32_t>(dataOffset));
  StoreLe32(&out[14], 40);
  StoreLe32(&out[18], static_cast<uint32_t>(width));
  StoreLe32(&out[22], static_cast<uint32_t>(topDown ? -height : height));
  out[26] = 1;  // planes
  out[28] = static_cast<unsigned char>(bits);
  StoreLe32(&out[34], static_cast<uint32_t>(stride * height));
  StoreLe32(&out[38], 2835);  // 72 dpi
  StoreLe32(&out[42], 2835);
  return out;
}

// The stored order of image row i.
int32_t RowAt(int32_t i, int32_t height, bool topDown) { return topDown ? i : height - 1 - i; }

}  // namespace

std::vector<unsigned char> BuildBmp24(int32_t width, int32_t height, const std::vector<uint32_t>& pixels,
                                      bool topDown) {
  std::vector<unsigned char> out = Header(width, height, 24, 0, topDown);
  const int32_t stride = (width * 24 + 31) / 32 * 4;
  for (int32_t i = 0; i < height; ++i) {
    const uint32_t* row = pixels.data() + static_cast<size_t>(RowAt(i, height, topDown)) * width;
    for (int32_t x = 0; x < width; ++x) {
      // Lowest byte first gives the file's order of blue, green, red.
      out.push_back(static_cast<unsigned char>(row[x]));
      out.push_back(static_cast<unsigned char>(row[x] >> 8));
      out.push_back(static_cast<unsigned char>(row[x] >> 16));
    }
    // 5 pixels take 15 bytes of a 16-byte row, so one zero is added; a width of 4 needs none.
    out.insert(out.end(), static_cast<size_t>(stride - width * 3), 0);
  }
  return out;
}

std::vector<unsigned char> BuildBmp8(int32_t width, int32_t height, const std::vector<unsigned char>& indices,
                                     const std::vector<uint32_t>& palette, bool topDown) {
  std::vector<unsigned char> out = Header(width, height, 8, 256 * 4, topDown);
  // All 256 entries are written, since the data offset counts them: a short palette is filled up
  // with black and further colours are ignored. The mask keeps the fourth byte of each entry zero.
  for (size_t i = 0; i < 256; ++i)
    StoreLe32(&out[HEADER_BYTES + 4 * i], i < palette.size() ? palette[i] & 0xFFFFFF : 0);
  const int32_t stride = (width + 3) / 4 * 4;
  for (int32_t i = 0; i < height; ++i) {
    const unsigned char* row = indices.data() + static_cast<size_t>(RowAt(i, height, topDown)) * width;
    out.insert(out.end(), row, row + width);
    out.insert(out.end(), static_cast<size_t>(stride - width), 0);
  }
  return out;
}
