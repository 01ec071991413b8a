#include "core/lzrw3.h"

#include <cstring>

namespace {

// Enters output position at into the slot of its own three bytes.
inline uint32_t LoadControl(const unsigned char* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }

inline void Enter(Lzrw3Table& table, const unsigned char* at) { table.slot[Lzrw3Hash(at)] = at; }

bool DecompressItems(const unsigned char* src, const unsigned char* srcEnd, unsigned char* dst,
                     int32_t dstLength, Lzrw3Table& table) {
  for (auto& s : table.slot) s = LZRW3_START_TEXT;
  unsigned char* out = dst;
  unsigned char* const outEnd = dst + dstLength;
  int pending = 0;  // literals written but not yet entered into the table (0..2)
  while (src != srcEnd) {
    if (srcEnd - src < 2) return false;  // a lone byte where a control word belongs
    const uint32_t control = LoadControl(src);
    src += 2;
    for (int bit = 0; bit < LZRW3_GROUP_ITEMS && src != srcEnd; ++bit) {
      if ((control >> bit & 1) == 0) {
        if (out == outEnd) return false;
        *out++ = *src++;
        if (++pending == 3) {
          Enter(table, out - 3);
          pending = 2;
        }
        continue;
      }
      if (srcEnd - src < 2) return false;
      const uint32_t index = static_cast<uint32_t>(src[0] & 0xF0) << 4 | src[1];
      const int32_t length = (src[0] & 0x0F) + LZRW3_MIN_COPY;
      src += 2;
      if (outEnd - out < length) return false;
      // Byte by byte: the source may overlap what is being written.
      const unsigned char* from = table.slot[index];
      for (int32_t k = 0; k < length; ++k) out[k] = from[k];
      if (pending > 0) {
        Enter(table, out - pending);
        if (pending == 2) Enter(table, out - 1);
        pending = 0;
      }
      table.slot[index] = out;
      out += length;
    }
  }
  return out == outEnd;
}

}  // namespace

int64_t Lzrw3MaxUnpacked(int32_t srcLength) {
  if (srcLength < LZRW3_FLAG_BYTES) return 0;
  // A copy item of 2 bytes gives at most 18; with the control words the ratio stays below 9.
  return static_cast<int64_t>(srcLength - LZRW3_FLAG_BYTES) * 9;
}

bool Lzrw3Decompress(const unsigned char* src, int32_t srcLength, unsigned char* dst, int32_t dstLength,
                     Lzrw3Table& table) {
  if (srcLength < LZRW3_FLAG_BYTES || dstLength < 0) return false;
  const unsigned char* body = src + LZRW3_FLAG_BYTES;
  const int32_t bodyLength = srcLength - LZRW3_FLAG_BYTES;
  if (src[0] == LZRW3_FLAG_COPY) {
    if (bodyLength != dstLength) return false;
    if (dstLength > 0) std::memcpy(dst, body, static_cast<size_t>(dstLength));
    return true;
  }
  if (src[0] != LZRW3_FLAG_COMPRESS) return false;
  return DecompressItems(body, body + bodyLength, dst, dstLength, table);
}
