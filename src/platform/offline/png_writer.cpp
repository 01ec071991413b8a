/*
 * Turns 32-bit pixels into a 24-bit RGB PNG in memory and can write it to a file. EncodePng first
 * filters the whole picture into one buffer, each row a filter byte followed by its RGB bytes,
 * then compresses that buffer into a single IDAT chunk. The SSSE3 row filter and the plain one
 * give the same bytes, so the processor does not change the picture. WritePng opens the file only
 * once encoding has succeeded.
 */
#include "platform/offline/png_writer.h"
#include "platform/offline/whole_file.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/offline/frame_deflate.h"

namespace {

constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int32_t RGB_BYTES = 3;
// Rows of at most this many pixels, pictures of at most this many filtered bytes.
constexpr int32_t MAX_WIDTH = 1 << 24;
constexpr uint64_t MAX_IMAGE_BYTES = uint64_t{1} << 30;

// Starts a chunk; FinishChunk fills in its length and appends its CRC.
size_t BeginChunk(const char* type, std::vector<uint8_t>* out) {
  // An offset rather than a pointer, since out may move its storage as the chunk grows.
  const size_t at = out->size();
  AppendBigEndian32(0, out);
  out->insert(out->end(), type, type + 4);
  return at;
}

void FinishChunk(size_t at, std::vector<uint8_t>* out) {
  // The length leaves out the 4 length bytes and the 4 type bytes, while the CRC covers type and
  // data: IHDR has length 13 and a CRC over 17 bytes.
  const size_t length = out->size() - at - 8;
  for (int32_t k = 0; k < 4; k++) (*out)[at + k] = static_cast<uint8_t>(length >> (24 - 8 * k));
  AppendBigEndian32(static_cast<uint32_t>(crc32_z(0, out->data() + at + 4, length + 4)), out);
}

// Byte-wise a - b (mod 256) of the four bytes of two words, without borrows
// crossing bytes.
inline uint32_t ByteDifference(uint32_t a, uint32_t b) {
  constexpr uint32_t HIGH = 0x80808080u;
  // Setting the high bit in a's bytes and clearing it in b's stops borrows; the XOR then puts the
  // true high bit back. For 0x05 - 0x07: 0x85 - 0x07 = 0x7E, and 0x7E ^ 0x80 = 0xFE, which is -2
  // mod 256.
  return ((a | HIGH) - (b & ~HIGH)) ^ ((a ^ ~b) & HIGH);
}

// Red comes from bits 16 to 23, green from 8 to 15, blue from 0 to 7; the top byte is dropped.
inline void StoreRgb(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v >> 16);
  at[1] = static_cast<uint8_t>(v >> 8);
  at[2] = static_cast<uint8_t>(v);
}

// Pixels from..width of a row, filtered, as RGB bytes at out (the row's first pixel).
void FilterPixels(const uint32_t* row, const uint32_t* above, int32_t from, int32_t width, int32_t filter,
                  uint8_t* out) {
  // Differences are taken from the unfiltered neighbours. The first pixel under SUB and the top
  // row under UP have none and are stored as they are, since PNG counts bytes outside the picture
  // as zero.
  for (int32_t x = from; x < width; x++) {
    uint32_t v = row[x];
    if (filter == PNG_ROW_FILTER_SUB && x > 0) v = ByteDifference(v, row[x - 1]);
    if (filter == PNG_ROW_FILTER_UP && above) v = ByteDifference(v, above[x]);
    StoreRgb(out + x * RGB_BYTES, v);
  }
}

#if defined(__x86_64__) || defined(__i386__)
#define VELMORA_PNG_SSSE3 1
// Four pixels a step: subtract, then one shuffle to RGB order. Each step
// stores 16 bytes for 12, so the rows need 4 bytes of room after them.
__attribute__((target("ssse3"))) void FilterPixelsSsse3(const uint32_t* row, const uint32_t* above,
                                                        int32_t width, int32_t filter, uint8_t* out) {
  const __m128i toRgb = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    if (filter == PNG_ROW_FILTER_SUB) {
      // The first step has no pixel before it to load, so the shift makes the left neighbours 0,
      // p0, p1, p2.
      const __m128i left =
          x ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - 1)) : _mm_slli_si128(v, 4);
      v = _mm_sub_epi8(v, left);
    } else if (filter == PNG_ROW_FILTER_UP && above) {
      v = _mm_sub_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * RGB_BYTES), _mm_shuffle_epi8(v, toRgb));
  }
  // The plain loop does the last 0 to 3 pixels: at width 10 the steps cover 0 to 7 and it takes 8
  // and 9.
  FilterPixels(row, above, x, width, filter, out);
}
#endif

}  // namespace

int EncodePng(const void* pixels, int32_t width, int32_t height, int32_t pitch, std::vector<uint8_t>* out,
              const PngSettings& settings) {
  out->clear();
  const int32_t filter = settings.rowFilter;
  // width is bounded before it is multiplied, so width * 4 is at most 2^26 and cannot overflow. A
  // refusal leaves out empty.
  if (width <= 0 || height <= 0 || width > MAX_WIDTH || pitch < width * 4) return 0;
  if (filter != PNG_ROW_FILTER_NONE && filter != PNG_ROW_FILTER_SUB && filter != PNG_ROW_FILTER_UP) return 0;
  const size_t rowBytes = 1 + static_cast<size_t>(width) * RGB_BYTES;
  if (static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(height) > MAX_IMAGE_BYTES) return 0;

  const size_t size = rowBytes * height;
  std::unique_ptr<uint8_t[]> filtered(new uint8_t[size + 16]);  // not cleared: every byte is written
  const auto* base = static_cast<const uint8_t*>(pixels);
#ifdef VELMORA_PNG_SSSE3
  const bool ssse3 = __builtin_cpu_supports("ssse3");
#endif
  // Rows must go top to bottom: the last SSSE3 store of a row can spill into the start of the next
  // one, which is then overwritten. After the last row the spill lands in the 16 spare bytes.
  for (int32_t y = 0; y < height; y++) {
    const auto* row = reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * pitch);
    const auto* above =
        y ? reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y - 1) * pitch) : nullptr;
    uint8_t* at = filtered.get() + rowBytes * y;
    *at++ = static_cast<uint8_t>(filter);
#ifdef VELMORA_PNG_SSSE3
    if (ssse3) {
      FilterPixelsSsse3(row, above, width, filter, at);
      continue;
    }
#endif
    FilterPixels(row, above, 0, width, filter, at);
  }

  out->reserve(size / 8 + 64);
  out->insert(out->end(), PNG_SIGNATURE, PNG_SIGNATURE + 8);
  size_t chunk = BeginChunk("IHDR", out);
  AppendBigEndian32(static_cast<uint32_t>(width), out);
  AppendBigEndian32(static_cast<uint32_t>(height), out);
  const uint8_t format[5] = {8, 2, 0, 0, 0};  // 8 bits, RGB, deflate, adaptive filtering, not interlaced
  out->insert(out->end(), format, format + 5);
  FinishChunk(chunk, out);
  chunk = BeginChunk("IDAT", out);
  // The byte above lies rowBytes back, filter byte included: 1 + 1920 * 3 = 5761 for 1920 pixels.
  // A single row has nothing above it, hence 0.
  AppendFrameZlib(filtered.get(), size, RGB_BYTES, height > 1 ? static_cast<int32_t>(rowBytes) : 0, out);
  FinishChunk(chunk, out);
  FinishChunk(BeginChunk("IEND", out), out);
  return 1;
}

int WriteFileBytes(const char* path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = OpenWholeFile(path);
  if (!file) return 0;
  // A short write is passed on as false, so FinishWholeFile gets the file in both cases.
  return FinishWholeFile(path, file, std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
}

int WritePng(const char* path, const void* pixels, int32_t width, int32_t height, int32_t pitch) {
  std::vector<uint8_t> png;
  return EncodePng(pixels, width, height, pitch, &png) && WriteFileBytes(path, png);
}
