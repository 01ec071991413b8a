#pragma once
// LZRW3 (Ross Williams, 1991): the compression of "data.vm" members.
//
// A packed block starts with a 4-byte flag word: first byte 1 = the rest is
// the contents verbatim, 0 = the rest is compressed. Compressed data are
// groups of a 16-bit little-endian control word and up to 16 items, control
// bits from the lowest up: 1 = a two-byte copy item (12-bit table index from
// the high nibble of the first byte and the second byte, length low nibble + 3),
// 0 = one literal byte. The 4096-slot table of earlier positions is kept the
// same way by the decoder here and the compressor in tools/lib.

#include <cstdint>

constexpr int32_t LZRW3_FLAG_BYTES = 4;
constexpr unsigned char LZRW3_FLAG_COMPRESS = 0;
constexpr unsigned char LZRW3_FLAG_COPY = 1;
constexpr int32_t LZRW3_TABLE_SIZE = 4096;
constexpr int32_t LZRW3_MIN_COPY = 3;
constexpr int32_t LZRW3_MAX_COPY = 18;
constexpr int32_t LZRW3_GROUP_ITEMS = 16;

// Every table slot starts out pointing at this 18-byte text.
inline constexpr unsigned char LZRW3_START_TEXT[LZRW3_MAX_COPY + 1] = "123456789012345678";

// The table slot of the three bytes at p.
inline uint32_t Lzrw3Hash(const unsigned char* p) {
  const uint32_t key = (static_cast<uint32_t>(p[0]) << 8) ^ (static_cast<uint32_t>(p[1]) << 4) ^ p[2];
  return ((40543u * key) >> 4) & 0xFFFu;
}

struct Lzrw3Table {
  const unsigned char* slot[LZRW3_TABLE_SIZE];
};

// Unpacks a whole packed block (flag word included) into dst. True only when
// the block is well formed and yields exactly dstLength bytes; never reads or
// writes outside the two buffers, whatever the input.
bool Lzrw3Decompress(const unsigned char* src, int32_t srcLength, unsigned char* dst, int32_t dstLength,
                     Lzrw3Table& table);

// The most bytes a packed block of srcLength bytes can unpack to.
int64_t Lzrw3MaxUnpacked(int32_t srcLength);
