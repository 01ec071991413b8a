#pragma once
// A zlib stream (RFC 1950 around one DEFLATE stream, RFC 1951) tuned for
// filtered rows of rendered frames, where most of the bytes repeat the pixel
// before them (flat areas and smooth shading leave runs of equal deltas).
//
// One pass finds matches at two distances (the pixel size, and the row: the
// bytes above) and counts
// the literals; one Huffman table is built for the whole picture from those
// counts; a second pass writes the codes through a 64-bit bit buffer. No hash
// chains, no window search: that is what makes it several times faster than
// zlib's fastest level. Data that would not shrink goes out in stored blocks.
// The bytes depend only on the input.

#include <cstddef>
#include <cstdint>
#include <vector>

// Appends the zlib stream of data[0..size) to out. The only match distances
// tried are pixelDistance (1 to 4) and rowDistance (up to 32768; 0: none).
// The match search and the Adler-32 sum run on SSE2 where the build has it.
void AppendFrameZlib(const uint8_t* data, size_t size, int32_t pixelDistance, int32_t rowDistance,
                     std::vector<uint8_t>* out);
// The same stream, byte for byte, from the plain twins of those kernels
// (processors without SSE2; the tests compare the pair).
void AppendFrameZlibPlain(const uint8_t* data, size_t size, int32_t pixelDistance, int32_t rowDistance,
                          std::vector<uint8_t>* out);

// Appends v as four bytes, most significant first (zlib's and PNG's order).
inline void AppendBigEndian32(uint32_t v, std::vector<uint8_t>* out) {
  for (int32_t shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(v >> shift));
}
