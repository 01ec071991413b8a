/*
 * Compresses a block into groups of literals and copies, each group led by a control word with one
 * bit per item. A copy names a hash table slot instead of a distance, so the table must change in
 * the same order as the decoder's. Run drives the groups and Item emits each literal or copy;
 * Lzrw3Compress falls back to a verbatim block when nothing is gained.
 */
#include "lib/lzrw3_compress.h"

#include <cstring>

#include "core/lzrw3.h"

namespace {

struct Compressor {
  const unsigned char* src;
  size_t length;
  std::vector<unsigned char>& out;
  Lzrw3Table table;
  int pending = 0;  // literals not yet entered (0..2), as the decoder counts them

  void Enter(size_t at) { table.slot[Lzrw3Hash(src + at)] = src + at; }

  // Length of the match between position p and the text the slot points at.
  size_t MatchLength(const unsigned char* candidate, size_t p) const {
    size_t limit = length - p;
    if (limit > static_cast<size_t>(LZRW3_MAX_COPY)) limit = LZRW3_MAX_COPY;
    size_t n = 0;
    while (n < limit && candidate[n] == src[p + n]) ++n;
    return n;
  }

  // Emits one item at p; returns the bytes it covers; sets the control bit for a copy.
  size_t Item(size_t p, uint32_t& control, int bit) {
    if (length - p >= static_cast<size_t>(LZRW3_MIN_COPY)) {
      const uint32_t index = Lzrw3Hash(src + p);
      const size_t n = MatchLength(table.slot[index], p);
      if (n >= static_cast<size_t>(LZRW3_MIN_COPY)) {
        // The slot number is split over two bytes: index 0xABC with a match 2 over the minimum
        // gives A2 BC.
        out.push_back(static_cast<unsigned char>((index >> 4 & 0xF0) | (n - LZRW3_MIN_COPY)));
        out.push_back(static_cast<unsigned char>(index & 0xFF));
        control |= 1u << bit;
        // Positions of waiting literals are entered only after the match was looked up, oldest
        // first, and the matched slot is updated last.
        if (pending > 0) {
          Enter(p - pending);
          if (pending == 2) Enter(p - 1);
          pending = 0;
        }
        table.slot[index] = src + p;
        return n;
      }
    }
    out.push_back(src[p]);
    // With a third literal at p, the text from p - 2 to p is complete and can be entered; two
    // literals go on waiting.
    if (++pending == 3) {
      Enter(p - 2);
      pending = 2;
    }
    return 1;
  }

  void Run() {
    // Every slot starts at the shared start text, so a lookup is valid before any input has been
    // entered.
    for (auto& s : table.slot) s = LZRW3_START_TEXT;
    size_t p = 0;
    while (p < length) {
      // Remembers the control word's place as an index, since out may move; its bits are known
      // only after the group.
      const size_t controlAt = out.size();
      out.push_back(0);
      out.push_back(0);
      uint32_t control = 0;
      for (int bit = 0; bit < LZRW3_GROUP_ITEMS && p < length; ++bit) p += Item(p, control, bit);
      out[controlAt] = static_cast<unsigned char>(control);
      out[controlAt + 1] = static_cast<unsigned char>(control >> 8);
    }
  }
};

}  // namespace

std::vector<unsigned char> Lzrw3Compress(const unsigned char* src, size_t length) {
  std::vector<unsigned char> out(LZRW3_FLAG_BYTES, 0);
  out[0] = LZRW3_FLAG_COMPRESS;
  out.reserve(length + length / 8 + 16);
  Compressor{src, length, out, {}}.Run();
  // Both sides count the flag bytes, so the items alone must be smaller than the input. An empty
  // input fails this and gives just the copy flag.
  if (out.size() < length + LZRW3_FLAG_BYTES) return out;
  out.assign(LZRW3_FLAG_BYTES, 0);
  out[0] = LZRW3_FLAG_COPY;
  out.insert(out.end(), src, src + length);
  return out;
}
