#include "platform/offline/frame_deflate.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int32_t LITLEN_SYMBOLS = 286;  // 0-255 literals, 256 end of block, 257-285 lengths
constexpr int32_t END_OF_BLOCK = 256;
constexpr int32_t MIN_MATCH = 3;
constexpr int32_t MAX_MATCH = 258;
constexpr int32_t MAX_CODE_BITS = 15;
constexpr int32_t MAX_CODE_LENGTH_BITS = 7;
constexpr size_t STORED_BLOCK_MAX = 65535;
constexpr int32_t MAX_DISTANCE = 32768;

// The length symbols of RFC 1951 3.2.5, indexed by match length.
struct LengthCodes {
  uint16_t symbol[MAX_MATCH + 1];
  uint8_t extraBits[MAX_MATCH + 1];
  uint16_t extraValue[MAX_MATCH + 1];
};

constexpr LengthCodes MakeLengthCodes() {
  constexpr uint16_t base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  constexpr uint8_t bits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  LengthCodes t{};
  for (int32_t code = 0; code < 29; code++) {
    const int32_t last = code == 28 ? MAX_MATCH : std::min(base[code] + (1 << bits[code]) - 1, MAX_MATCH - 1);
    for (int32_t len = base[code]; len <= last; len++) {
      t.symbol[len] = static_cast<uint16_t>(257 + code);
      t.extraBits[len] = bits[code];
      t.extraValue[len] = static_cast<uint16_t>(len - base[code]);
    }
  }
  return t;
}

constexpr LengthCodes LENGTH_CODES = MakeLengthCodes();

// Literals data[at - literals, at), then a match of `match` bytes (0: none)
// at the first distance, or at the second when `far` is set.
struct Sequence {
  uint32_t literals;
  uint16_t match;
  uint16_t far;
};

struct Tokens {
  std::vector<Sequence> sequences;
  uint32_t counts[LITLEN_SYMBOLS] = {};
  uint64_t matches[2] = {};  // at each distance
};

// A distance's code and extra bits (RFC 1951 3.2.5); distance 1 to 32768.
struct DistanceCode {
  int32_t code, extraBits, extraValue;
};

DistanceCode CodeOfDistance(int32_t distance) {
  if (distance <= 4) return DistanceCode{distance - 1, 0, 0};
  const int32_t top = 31 - std::countl_zero(static_cast<uint32_t>(distance - 1));  // floor(log2(d - 1))
  const int32_t code = 2 * top + (((distance - 1) >> (top - 1)) & 1);
  const int32_t extraBits = top - 1;
  return DistanceCode{code, extraBits, distance - 1 - ((2 | (code & 1)) << extraBits)};
}

uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Index of the first byte from `at` that differs from the one `distance` before it.
size_t MatchEnd(const uint8_t* data, size_t at, size_t size, size_t distance) {
  size_t k = at;
  if constexpr (std::endian::native == std::endian::little) {
    for (; k + 8 <= size; k += 8) {
      const uint64_t diff = Load64(data + k) ^ Load64(data + k - distance);
      if (diff) return k + static_cast<size_t>(std::countr_zero(diff) / 8);
    }
  }
  while (k < size && data[k] == data[k - distance]) k++;
  return k;
}

void CountLiterals(const uint8_t* from, const uint8_t* to, uint32_t* counts) {
  for (; from < to; from++) counts[*from]++;
}

// Records the literals since `start` and a match at `at` of `length` bytes,
// split into pieces of at most MAX_MATCH (none shorter than MIN_MATCH).
void AddMatch(const uint8_t* data, size_t start, size_t at, size_t length, uint16_t far, Tokens* t) {
  CountLiterals(data + start, data + at, t->counts);
  uint32_t literals = static_cast<uint32_t>(at - start);
  while (length >= MIN_MATCH) {
    size_t piece = std::min<size_t>(length, MAX_MATCH);
    if (length - piece > 0 && length - piece < MIN_MATCH) piece = length - MIN_MATCH;
    t->sequences.push_back(Sequence{literals, static_cast<uint16_t>(piece), far});
    t->counts[LENGTH_CODES.symbol[piece]]++;
    t->matches[far]++;
    literals = 0;
    length -= piece;
  }
}

// Bit k: bytes i+k, i+k+1 and i+k+2 equal the ones `distance` before them
// (the candidate match starts among the 16 from i). Reads the 18 bytes from i.
uint32_t MatchStartsPlain(const uint8_t* data, size_t i, size_t distance) {
  uint32_t eq = 0;
  for (size_t k = 0; k < 18; k++) eq |= static_cast<uint32_t>(data[i + k] == data[i + k - distance]) << k;
  return eq & (eq >> 1) & (eq >> 2) & 0xFFFFu;
}

#if defined(__SSE2__)
// The same from 32 bytes compared at once.
uint32_t MatchStartsSse2(const uint8_t* data, size_t i, size_t distance) {
  const auto* a = reinterpret_cast<const __m128i*>(data + i);
  const auto* b = reinterpret_cast<const __m128i*>(data + i - distance);
  const uint32_t eq =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(a), _mm_loadu_si128(b)))) |
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(a + 1), _mm_loadu_si128(b + 1))))
          << 16;
  return eq & (eq >> 1) & (eq >> 2) & 0xFFFFu;
}
#endif

// Matches of MIN_MATCH or more bytes at either distance (far: 0 for none),
// taken greedily: the earliest start, and of two there the longer match. The
// last 31 bytes are looked at one by one, at the near distance only.
template <uint32_t (*MatchStarts)(const uint8_t*, size_t, size_t)>
void FindMatches(const uint8_t* data, size_t size, size_t near, size_t far, Tokens* t) {
  size_t start = 0, i = near;
  while (i + 32 <= size) {
    const uint32_t nearStarts = MatchStarts(data, i, near);
    const uint32_t farStarts = far && i >= far ? MatchStarts(data, i, far) : 0;
    if (!(nearStarts | farStarts)) {
      i += 16;
      continue;
    }
    const int32_t first = std::countr_zero(nearStarts | farStarts);
    const size_t at = i + static_cast<size_t>(first);
    const size_t nearEnd = (nearStarts >> first) & 1 ? MatchEnd(data, at, size, near) : at;
    const size_t farEnd = (farStarts >> first) & 1 ? MatchEnd(data, at, size, far) : at;
    const uint16_t useFar = farEnd > nearEnd;
    const size_t end = useFar ? farEnd : nearEnd;
    AddMatch(data, start, at, end - at, useFar, t);
    start = i = end;
  }
  while (i + MIN_MATCH <= size) {
    if (data[i] != data[i - near] || data[i + 1] != data[i + 1 - near] || data[i + 2] != data[i + 2 - near]) {
      i++;
      continue;
    }
    const size_t end = MatchEnd(data, i, size, near);
    AddMatch(data, start, i, end - i, 0, t);
    start = i = end;
  }
  CountLiterals(data + start, data + size, t->counts);
  t->sequences.push_back(Sequence{static_cast<uint32_t>(size - start), 0, 0});
  t->counts[END_OF_BLOCK]++;
}

// Lengths of an optimal prefix code of at most `limit` bits for counts[0..n).
// When the optimal code is too long the counts are halved and it is built
// again (rare, and only for pictures with very skewed statistics). Ties go
// by symbol, so the lengths depend only on the counts.
void BuildCodeLengths(const uint32_t* counts, int32_t n, int32_t limit, uint8_t* lengths) {
  uint64_t weights[LITLEN_SYMBOLS];
  for (int32_t s = 0; s < n; s++) weights[s] = counts[s];
  for (;;) {
    int32_t order[LITLEN_SYMBOLS], used = 0;
    for (int32_t s = 0; s < n; s++)
      if (weights[s]) order[used++] = s;
    std::memset(lengths, 0, static_cast<size_t>(n));
    if (used == 0) return;
    if (used == 1) {
      lengths[order[0]] = 1;
      return;
    }
    std::sort(order, order + used, [&](int32_t a, int32_t b) {
      return weights[a] != weights[b] ? weights[a] < weights[b] : a < b;
    });
    // Two queues: the sorted leaves and the merged nodes (made in ascending order).
    uint64_t weight[2 * LITLEN_SYMBOLS];
    int32_t parent[2 * LITLEN_SYMBOLS];
    for (int32_t k = 0; k < used; k++) weight[k] = weights[order[k]];
    int32_t leaf = 0, node = used;
    const int32_t root = 2 * used - 2;
    for (int32_t next = used; next <= root; next++) {
      int32_t pick[2];
      for (int32_t& p : pick)
        p = (leaf < used && (node >= next || weight[leaf] <= weight[node])) ? leaf++ : node++;
      weight[next] = weight[pick[0]] + weight[pick[1]];
      parent[pick[0]] = parent[pick[1]] = next;
    }
    int32_t depth[2 * LITLEN_SYMBOLS];
    depth[root] = 0;
    int32_t deepest = 0;
    for (int32_t k = root - 1; k >= 0; k--) {
      depth[k] = depth[parent[k]] + 1;
      if (k < used) deepest = std::max(deepest, depth[k]);
    }
    if (deepest <= limit) {
      for (int32_t k = 0; k < used; k++) lengths[order[k]] = static_cast<uint8_t>(depth[k]);
      return;
    }
    for (int32_t s = 0; s < n; s++) weights[s] = (weights[s] + 1) / 2;
  }
}

// Canonical codes (RFC 1951 3.2.2), bit-reversed because DEFLATE sends the
// first bit of a code in the lowest bit.
void AssignCodes(const uint8_t* lengths, int32_t n, uint16_t* codes) {
  int32_t perLength[MAX_CODE_BITS + 1] = {};
  for (int32_t s = 0; s < n; s++) perLength[lengths[s]]++;
  perLength[0] = 0;
  uint32_t next[MAX_CODE_BITS + 1] = {}, code = 0;
  for (int32_t bits = 1; bits <= MAX_CODE_BITS; bits++) {
    code = (code + perLength[bits - 1]) << 1;
    next[bits] = code;
  }
  for (int32_t s = 0; s < n; s++) {
    if (!lengths[s]) continue;
    const uint32_t c = next[lengths[s]]++;
    uint32_t reversed = 0;
    for (int32_t b = 0; b < lengths[s]; b++) reversed |= ((c >> b) & 1u) << (lengths[s] - 1 - b);
    codes[s] = static_cast<uint16_t>(reversed);
  }
}

struct BitWriter {
  uint8_t* at;
  uint64_t bits = 0;
  int32_t count = 0;  // pending bits: at most 7 after Flush
};

// Adds n bits; the pending bits must stay within the 64 of the buffer.
inline void AddBits(BitWriter& w, uint64_t value, int32_t n) {
  w.bits |= value << w.count;
  w.count += n;
}

// Stores the whole pending bytes. Writes 8 bytes whatever their number, so
// the output needs 8 bytes of room past its end.
inline void Flush(BitWriter& w) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(w.at, &w.bits, 8);
  } else {
    for (int32_t k = 0; k < 8; k++) w.at[k] = static_cast<uint8_t>(w.bits >> (8 * k));
  }
  w.at += w.count >> 3;
  w.bits = (w.count & ~7) == 64 ? 0 : w.bits >> (w.count & ~7);
  w.count &= 7;
}

inline void PutBits(BitWriter& w, uint64_t value, int32_t n) {
  AddBits(w, value, n);
  Flush(w);
}

void FlushBits(BitWriter& w) {
  Flush(w);
  if (w.count) *w.at++ = static_cast<uint8_t>(w.bits);
  w.count = 0;
}

// The order in which the code length code's lengths are sent (RFC 1951 3.2.7).
constexpr uint8_t CODE_LENGTH_ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// One dynamic block: its header and codes, and its exact size in bits.
struct DynamicBlock {
  uint8_t litLengths[LITLEN_SYMBOLS] = {};
  uint16_t litCodes[LITLEN_SYMBOLS] = {};
  int32_t litCount = 257;
  // Two distance codes of one bit each (a complete code, which every inflater
  // takes): the two distances, or the one and a neighbour. Per distance the
  // code with its extra bits, and their number.
  uint8_t distLengths[30] = {};
  int32_t distCount = 0;
  uint32_t distBits[2] = {};
  int32_t distBitCount[2] = {};
  uint8_t clLengths[19] = {};
  uint16_t clCodes[19] = {};
  int32_t clCount = 4;
  uint64_t bits = 0;
};

void PlanBlock(const Tokens& t, const int32_t distances[2], DynamicBlock* b) {
  BuildCodeLengths(t.counts, LITLEN_SYMBOLS, MAX_CODE_BITS, b->litLengths);
  AssignCodes(b->litLengths, LITLEN_SYMBOLS, b->litCodes);
  while (b->litCount < LITLEN_SYMBOLS &&
         std::any_of(b->litLengths + b->litCount, b->litLengths + LITLEN_SYMBOLS,
                     [](uint8_t l) { return l != 0; }))
    b->litCount++;
  const DistanceCode codes[2] = {CodeOfDistance(distances[0]), CodeOfDistance(distances[1])};
  const int32_t other = codes[1].code != codes[0].code ? codes[1].code : codes[0].code == 0 ? 1 : 0;
  b->distLengths[codes[0].code] = b->distLengths[other] = 1;
  b->distCount = std::max(codes[0].code, other) + 1;
  uint16_t distCodes[30] = {};
  AssignCodes(b->distLengths, b->distCount, distCodes);
  for (int32_t k = 0; k < 2; k++) {
    b->distBits[k] = distCodes[codes[k].code] | static_cast<uint32_t>(codes[k].extraValue) << 1;
    b->distBitCount[k] = 1 + codes[k].extraBits;
  }

  uint32_t clFreq[19] = {};
  for (int32_t s = 0; s < b->litCount; s++) clFreq[b->litLengths[s]]++;
  for (int32_t s = 0; s < b->distCount; s++) clFreq[b->distLengths[s]]++;
  // A code length code of one symbol would be incomplete, which inflaters refuse.
  if (std::count_if(clFreq, clFreq + 19, [](uint32_t f) { return f != 0; }) < 2) clFreq[clFreq[0] ? 1 : 0]++;
  BuildCodeLengths(clFreq, 19, MAX_CODE_LENGTH_BITS, b->clLengths);
  AssignCodes(b->clLengths, 19, b->clCodes);
  b->clCount = 19;
  while (b->clCount > 4 && !b->clLengths[CODE_LENGTH_ORDER[b->clCount - 1]]) b->clCount--;

  uint64_t bits = 3 + 5 + 5 + 4 + 3 * static_cast<uint64_t>(b->clCount);
  for (int32_t s = 0; s < b->litCount; s++) bits += b->clLengths[b->litLengths[s]];
  for (int32_t s = 0; s < b->distCount; s++) bits += b->clLengths[b->distLengths[s]];
  for (int32_t s = 0; s < LITLEN_SYMBOLS; s++) bits += static_cast<uint64_t>(t.counts[s]) * b->litLengths[s];
  for (int32_t len = MIN_MATCH; len <= MAX_MATCH; len++)
    if (LENGTH_CODES.symbol[len] != LENGTH_CODES.symbol[len - 1] || len == MIN_MATCH)
      bits += static_cast<uint64_t>(t.counts[LENGTH_CODES.symbol[len]]) * LENGTH_CODES.extraBits[len];
  for (int32_t k = 0; k < 2; k++) bits += t.matches[k] * static_cast<uint64_t>(b->distBitCount[k]);
  b->bits = bits;
}

void WriteBlock(const uint8_t* data, const Tokens& t, const DynamicBlock& b, BitWriter& w) {
  PutBits(w, 1 | (2 << 1), 3);  // last block, dynamic Huffman codes
  PutBits(w, static_cast<uint64_t>(b.litCount - 257), 5);
  PutBits(w, static_cast<uint64_t>(b.distCount - 1), 5);
  PutBits(w, static_cast<uint64_t>(b.clCount - 4), 4);
  for (int32_t k = 0; k < b.clCount; k++) PutBits(w, b.clLengths[CODE_LENGTH_ORDER[k]], 3);
  for (int32_t s = 0; s < b.litCount; s++)
    PutBits(w, b.clCodes[b.litLengths[s]], b.clLengths[b.litLengths[s]]);
  for (int32_t s = 0; s < b.distCount; s++)
    PutBits(w, b.clCodes[b.distLengths[s]], b.clLengths[b.distLengths[s]]);

  // Each match length as one code: length symbol and extra bits (at most 20 bits).
  uint32_t matchBits[MAX_MATCH + 1] = {};
  uint8_t matchCount[MAX_MATCH + 1] = {};
  for (int32_t len = MIN_MATCH; len <= MAX_MATCH; len++) {
    const int32_t sym = LENGTH_CODES.symbol[len], codeBits = b.litLengths[sym];
    if (!codeBits) continue;
    matchBits[len] = b.litCodes[sym] | static_cast<uint32_t>(LENGTH_CODES.extraValue[len]) << codeBits;
    matchCount[len] = static_cast<uint8_t>(codeBits + LENGTH_CODES.extraBits[len]);
  }
  const uint8_t* p = data;
  for (const Sequence& s : t.sequences) {
    const uint8_t* end = p + s.literals;
    for (; p + 3 <= end; p += 3) {  // three literals of at most 15 bits per flush
      const int32_t first = b.litLengths[p[0]], second = first + b.litLengths[p[1]];
      AddBits(w,
              b.litCodes[p[0]] | static_cast<uint64_t>(b.litCodes[p[1]]) << first |
                  static_cast<uint64_t>(b.litCodes[p[2]]) << second,
              second + b.litLengths[p[2]]);
      Flush(w);
    }
    for (; p < end; p++) AddBits(w, b.litCodes[*p], b.litLengths[*p]);
    Flush(w);
    if (s.match) {  // 7 pending + length (20) + distance (at most 14): 41 bits
      AddBits(w, matchBits[s.match] | static_cast<uint64_t>(b.distBits[s.far]) << matchCount[s.match],
              matchCount[s.match] + b.distBitCount[s.far]);
      Flush(w);
      p += s.match;
    }
  }
  PutBits(w, b.litCodes[END_OF_BLOCK], b.litLengths[END_OF_BLOCK]);
}

void WriteStoredBlocks(const uint8_t* data, size_t size, uint8_t* at) {
  do {
    const size_t n = std::min(size, STORED_BLOCK_MAX);
    *at++ = n == size ? 1 : 0;  // last-block bit, type 0, padding to the byte
    const uint8_t header[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                               static_cast<uint8_t>(~n), static_cast<uint8_t>(~n >> 8)};
    std::memcpy(at, header, 4);
    if (n) std::memcpy(at + 4, data, n);  // an empty stream has one empty block and may have no data
    at += 4 + n;
    data += n;
    size -= n;
  } while (size);
}

// Adler-32 (RFC 1950 8.2). Sums are reduced modulo 65521 every ADLER_BLOCK
// bytes, the most for which s2 cannot overflow 32 bits.
constexpr uint32_t ADLER_MOD = 65521;
constexpr size_t ADLER_BLOCK = 5552;

// The running sums over one block of at most ADLER_BLOCK bytes, reduced.
void AdlerBlockPlain(const uint8_t* data, size_t n, uint32_t* s1, uint32_t* s2) {
  for (; n; n--) {
    *s1 += *data++;
    *s2 += *s1;
  }
  *s1 %= ADLER_MOD;
  *s2 %= ADLER_MOD;
}

#if defined(__SSE2__)
// 16 bytes a step: s2 gains 16 * s1 before the step plus the bytes weighted
// 16, 15, ... 1; s1 gains their sum. The tail goes byte by byte.
void AdlerBlockSse2(const uint8_t* data, size_t n, uint32_t* s1, uint32_t* s2) {
  if (n >= 16) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i weightsLow = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i weightsHigh = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    __m128i sum = zero, prefix = zero, weighted = zero;
    const size_t steps = n / 16;
    for (size_t k = 0; k < steps; k++, data += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
      prefix = _mm_add_epi32(prefix, sum);
      sum = _mm_add_epi32(sum, _mm_sad_epu8(bytes, zero));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weightsLow));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weightsHigh));
    }
    uint32_t lanes[3][4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[0]), sum);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[1]), prefix);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[2]), weighted);
    const uint64_t blockSum = uint64_t{lanes[0][0]} + lanes[0][2];
    const uint64_t prefixSum = uint64_t{lanes[1][0]} + lanes[1][2];
    const uint64_t weightSum = uint64_t{lanes[2][0]} + lanes[2][1] + lanes[2][2] + lanes[2][3];
    *s2 = static_cast<uint32_t>((*s2 + uint64_t{*s1} * 16 * steps + 16 * prefixSum + weightSum) % ADLER_MOD);
    *s1 = static_cast<uint32_t>((*s1 + blockSum) % ADLER_MOD);
    n -= steps * 16;
  }
  AdlerBlockPlain(data, n, s1, s2);
}
#endif

template <void (*AdlerBlock)(const uint8_t*, size_t, uint32_t*, uint32_t*)>
uint32_t Adler32(const uint8_t* data, size_t size) {
  uint32_t s1 = 1, s2 = 0;
  while (size) {
    const size_t n = std::min(size, ADLER_BLOCK);
    AdlerBlock(data, n, &s1, &s2);
    data += n;
    size -= n;
  }
  return s2 << 16 | s1;
}

// The stream, with the kernels of one kind.
template <uint32_t (*MatchStarts)(const uint8_t*, size_t, size_t),
          void (*AdlerBlock)(const uint8_t*, size_t, uint32_t*, uint32_t*)>
void AppendZlib(const uint8_t* data, size_t size, int32_t pixelDistance, int32_t rowDistance,
                std::vector<uint8_t>* out) {
  const int32_t near = std::clamp(pixelDistance, 1, 4);
  const int32_t far = rowDistance > near && rowDistance <= MAX_DISTANCE ? rowDistance : 0;
  const int32_t distances[2] = {near, far ? far : near};
  out->push_back(0x78);  // deflate, 32 KB window
  out->push_back(0x01);  // fastest-compression hint; (0x78 << 8 | 0x01) % 31 == 0

  Tokens tokens;
  tokens.sequences.reserve(size / 16 + 16);
  FindMatches<MatchStarts>(data, size, static_cast<size_t>(near), static_cast<size_t>(far), &tokens);
  DynamicBlock block;
  PlanBlock(tokens, distances, &block);

  const size_t storedBytes = size + 5 * std::max<size_t>(1, (size + STORED_BLOCK_MAX - 1) / STORED_BLOCK_MAX);
  const size_t dynamicBytes = static_cast<size_t>((block.bits + 7) / 8);
  const size_t base = out->size();
  if (dynamicBytes < storedBytes) {
    out->resize(base + dynamicBytes + 8);  // the bit writer stores 4 bytes at a time
    BitWriter w{out->data() + base};
    WriteBlock(data, tokens, block, w);
    FlushBits(w);
    out->resize(static_cast<size_t>(w.at - out->data()));
  } else {
    out->resize(base + storedBytes);
    WriteStoredBlocks(data, size, out->data() + base);
  }
  AppendBigEndian32(Adler32<AdlerBlock>(data, size), out);
}

}  // namespace

void AppendFrameZlib(const uint8_t* data, size_t size, int32_t pixelDistance, int32_t rowDistance,
                     std::vector<uint8_t>* out) {
#if defined(__SSE2__)
  AppendZlib<MatchStartsSse2, AdlerBlockSse2>(data, size, pixelDistance, rowDistance, out);
#else
  AppendZlib<MatchStartsPlain, AdlerBlockPlain>(data, size, pixelDistance, rowDistance, out);
#endif
}

void AppendFrameZlibPlain(const uint8_t* data, size_t size, int32_t pixelDistance, int32_t rowDistance,
                          std::vector<uint8_t>* out) {
  AppendZlib<MatchStartsPlain, AdlerBlockPlain>(data, size, pixelDistance, rowDistance, out);
}
