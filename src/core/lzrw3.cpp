#include "core/lzrw3.h"

#include <bit>
#include <cstring>

#include "core/byte_order.h"

namespace {

inline uint32_t LoadControl(const unsigned char* p) { return LoadLe16(p); }

// Enters output position at into the slot of its own three bytes.
inline void Enter(Lzrw3Table& table, const unsigned char* at) { table.slot[Lzrw3Hash(at)] = at; }

// Copies one item's bytes. Where the source lies at least 18 bytes back (or in
// the start text) a fixed 18-byte copy is used, which may write up to 15 bytes
// past the item; the caller leaves room for that. Otherwise byte by byte, as
// the source may overlap what is being written.
inline void CopyItem(unsigned char* out, const unsigned char* from, int32_t length, bool roomForWide) {
  if (roomForWide && reinterpret_cast<uintptr_t>(out) - reinterpret_cast<uintptr_t>(from) >= LZRW3_MAX_COPY) {
    std::memcpy(out, from, LZRW3_MAX_COPY);
    return;
  }
  for (int32_t k = 0; k < length; ++k) out[k] = from[k];
}

struct Decoder {
  Lzrw3Table& table;
  unsigned char* out;
  int pending = 0;  // literals written but not yet entered into the table (0..2)

  inline void Literal(unsigned char byte) {
    *out++ = byte;
    if (++pending == 3) {
      Enter(table, out - 3);
      pending = 2;
    }
  }

  // A run of count literals at once: the same entries, in the same order, as one by one.
  inline void Literals(const unsigned char* bytes, int count) {
    std::memcpy(out, bytes, static_cast<size_t>(count));
    const int total = pending + count;
    for (unsigned char* at = out - pending; at + 3 <= out + count; ++at) Enter(table, at);
    out += count;
    pending = total < 2 ? total : 2;
  }

  inline void Copy(const unsigned char* item, bool roomForWide) {
    const uint32_t index = static_cast<uint32_t>(item[0] & 0xF0) << 4 | item[1];
    const int32_t length = (item[0] & 0x0F) + LZRW3_MIN_COPY;
    CopyItem(out, table.slot[index], length, roomForWide);
    if (pending > 0) {
      Enter(table, out - pending);
      if (pending == 2) Enter(table, out - 1);
      pending = 0;
    }
    table.slot[index] = out;
    out += length;
  }
};

// Bytes a full group may need: 16 items of 2 bytes; 16 copies of 18 bytes plus the wide-copy overshoot.
constexpr int32_t GROUP_INPUT = LZRW3_GROUP_ITEMS * 2;
constexpr int32_t GROUP_OUTPUT = LZRW3_GROUP_ITEMS * LZRW3_MAX_COPY + LZRW3_MAX_COPY;

bool DecompressItems(const unsigned char* src, const unsigned char* srcEnd, unsigned char* dst,
                     int32_t dstLength, Lzrw3Table& table) {
  for (auto& s : table.slot) s = LZRW3_START_TEXT;
  Decoder d{table, dst};
  unsigned char* const outEnd = dst + dstLength;
  while (src != srcEnd) {
    if (srcEnd - src < 2) return false;  // a lone byte where a control word belongs
    const uint32_t control = LoadControl(src);
    src += 2;
    if (srcEnd - src >= GROUP_INPUT && outEnd - d.out >= GROUP_OUTPUT) {
      // Far from both ends: a whole group without per-item checks, literals in runs.
      const uint32_t bits = control | 1u << LZRW3_GROUP_ITEMS;  // a stop bit after the last item
      for (int bit = 0; bit < LZRW3_GROUP_ITEMS;) {
        const int run = std::countr_zero(bits >> bit);
        if (run > 0) {
          d.Literals(src, run);
          src += run;
          bit += run;
        }
        if (bit < LZRW3_GROUP_ITEMS) {
          d.Copy(src, true);
          src += 2;
          ++bit;
        }
      }
      continue;
    }
    // Near an end: one item at a time, each checked.
    for (int bit = 0; bit < LZRW3_GROUP_ITEMS && src != srcEnd; ++bit) {
      if ((control >> bit & 1) == 0) {
        if (d.out == outEnd) return false;
        d.Literal(*src++);
        continue;
      }
      if (srcEnd - src < 2) return false;
      if (outEnd - d.out < (src[0] & 0x0F) + LZRW3_MIN_COPY) return false;
      d.Copy(src, false);
      src += 2;
    }
  }
  return d.out == outEnd;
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
