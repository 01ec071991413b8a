// LZRW3 speed: decompression and compression of a 4 MiB mixed file, with a
// memcpy of the same bytes in the same run as the yardstick, and the ratio;
// beside it LZ4 (its default level) on the same bytes where liblz4 was found.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#ifdef VELMORA_HAVE_LZ4
#include <lz4.h>
#endif

#include "core/lzrw3.h"
#include "lib/lzrw3_compress.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

// A quarter each: English-like text, random bytes, byte runs, a 24-bit gradient image.
Bytes MixedFile(size_t size) {
  // The fixed seed gives the same bytes on every run, so rates and ratios from different runs can
  // be compared.
  std::mt19937 rng(1991);
  Bytes out;
  static const char* words[] = {"the ",
                                "show ",
                                "engine ",
                                "draws ",
                                "a ",
                                "frame\n",
                                "while ",
                                "music ",
                                "plays ",
                                "LoadP3D(",
                                "FxOn(fade, white, 0, 100, 2)\n",
                                "universe ",
                                "12.5 "};
  // Whole phrases are appended, so the text may pass its quarter by part of a phrase. The later
  // loops test the total size, not their own share, so an overshoot shortens the next section
  // instead of shifting the ones after it.
  while (out.size() < size / 4) {
    const char* w = words[rng() % 13];
    out.insert(out.end(), w, w + std::strlen(w));
  }
  while (out.size() < size / 2) out.push_back(static_cast<unsigned char>(rng()));
  while (out.size() < size * 3 / 4)
    out.insert(out.end(), 1 + rng() % 200, static_cast<unsigned char>(rng() % 8));
  // Three bytes per pixel in rows of 512. The casts keep the low 8 bits, so x ramps twice across a
  // row: pixel 513 has x = 1, y = 1 and stores 1, 1, 2, while pixel 256 has x = 256 and stores 0,
  // 0, 0.
  for (uint32_t i = 0; out.size() < size; ++i) {
    const uint32_t x = i % 512, y = i / 512;
    out.push_back(static_cast<unsigned char>(x));
    out.push_back(static_cast<unsigned char>(y));
    out.push_back(static_cast<unsigned char>(x + y));
  }
  // The last pixel can run up to two bytes past the end; this cuts the result to exactly size.
  out.resize(size);
  return out;
}

// Best of several timed rounds, in MB/s (10^6 bytes) of plain data.
template <typename Work>
double BestMBps(size_t bytes, int rounds, Work work) {
  // Other load on the machine can only slow a round down, so the fastest round is closest to the
  // true cost of the work.
  double best = 0;
  for (int r = 0; r < rounds; ++r) {
    const auto start = Clock::now();
    work();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double rate = static_cast<double>(bytes) / seconds / 1e6;
    if (rate > best) best = rate;
  }
  return best;
}

}  // namespace

int main() {
  constexpr size_t SIZE = 4 << 20;
  const Bytes plain = MixedFile(SIZE);
  Bytes packed = Lzrw3Compress(plain.data(), plain.size());
  Bytes out(SIZE), copy(SIZE);
  // Static storage keeps the table off the stack, and the same table serves the check below and
  // every timed decompression.
  static Lzrw3Table table;
  // The round trip is proved once, before any timing, so no rate is printed for output that
  // differs from the input.
  if (!Lzrw3Decompress(packed.data(), static_cast<int32_t>(packed.size()), out.data(), SIZE, table) ||
      out != plain) {
    std::fprintf(stderr, "lzrw3 bench: round trip failed\n");
    return 1;
  }
  const int rounds = 9;
  const double memcpyRate = BestMBps(SIZE, rounds, [&] {
    std::memcpy(copy.data(), plain.data(), SIZE);
    // The empty asm takes the pointer and declares memory clobbered, so the compiler must assume
    // the copied bytes are read. Without it the memcpy could be dropped as a dead store and its
    // time would mean nothing.
    asm volatile("" : : "r"(copy.data()) : "memory");
  });
  const double decodeRate = BestMBps(SIZE, rounds, [&] {
    Lzrw3Decompress(packed.data(), static_cast<int32_t>(packed.size()), out.data(), SIZE, table);
    asm volatile("" : : "r"(out.data()) : "memory");
  });
  // Each round builds a new vector and releases the previous one, so allocation is part of the
  // compression figure. packed stays filled for the ratio below.
  const double encodeRate =
      BestMBps(SIZE, rounds, [&] { packed = Lzrw3Compress(plain.data(), plain.size()); });
  std::printf("LZRW3 on a 4 MiB mixed file (text, random, runs, gradient), best of %d, %u hardware threads\n",
              rounds, std::thread::hardware_concurrency());
  std::printf("  decompression %8.1f MB/s\n", decodeRate);
  std::printf("  compression   %8.1f MB/s\n", encodeRate);
  std::printf("  memcpy        %8.1f MB/s\n", memcpyRate);
  // The ratio is plain over packed and the percentage is its inverse: a ratio of 2.000 goes with
  // 50.0%.
  std::printf("  ratio         %8.3f (%zu -> %zu bytes, %.1f%%)\n",
              static_cast<double>(plain.size()) / packed.size(), plain.size(), packed.size(),
              100.0 * packed.size() / plain.size());
#ifdef VELMORA_HAVE_LZ4
  // The bound is the worst-case compressed size, so the compressor cannot run out of room even on
  // the random quarter.
  Bytes lz4(LZ4_compressBound(static_cast<int>(SIZE)));
  int lz4Size = 0;
  const double lz4Encode = BestMBps(SIZE, rounds, [&] {
    lz4Size =
        LZ4_compress_default(reinterpret_cast<const char*>(plain.data()), reinterpret_cast<char*>(lz4.data()),
                             static_cast<int>(SIZE), static_cast<int>(lz4.size()));
  });
  // Reads the size left by the last compression round, so the encode timing has to come first.
  const double lz4Decode = BestMBps(SIZE, rounds, [&] {
    LZ4_decompress_safe(reinterpret_cast<const char*>(lz4.data()), reinterpret_cast<char*>(out.data()),
                        lz4Size, static_cast<int>(SIZE));
    asm volatile("" : : "r"(out.data()) : "memory");
  });
  if (out != plain) {
    std::fprintf(stderr, "lzrw3 bench: the LZ4 round trip failed\n");
    return 1;
  }
  std::printf("LZ4 %s (default level), same file:\n", LZ4_versionString());
  std::printf("  decompression %8.1f MB/s (LZRW3 reaches %.0f%% of it)\n", lz4Decode,
              100.0 * decodeRate / lz4Decode);
  std::printf("  compression   %8.1f MB/s (LZRW3 reaches %.0f%% of it)\n", lz4Encode,
              100.0 * encodeRate / lz4Encode);
  std::printf("  ratio         %8.3f (%zu -> %d bytes)\n", static_cast<double>(SIZE) / lz4Size, SIZE,
              lz4Size);
#else
  std::printf("LZ4: liblz4 not found at build time; skipped\n");
#endif
  return 0;
}
