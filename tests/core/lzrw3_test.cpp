// LZRW3: the decoder against the published compressor's output, round trips
// through our compressor, and corrupt streams.
#include "core/lzrw3.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core_test_env.h"
#include "lib/lzrw3_compress.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Packs generated inputs with Lzrw3Compress and checks that Lzrw3Decompress restores them, that it
// reproduces stored reference files, and that it refuses malformed streams. Text, Random, Runs and
// Mixed supply data of different compressibility from fixed seeds, so a failure can be repeated.
// Each decode goes through Decode, which adds bounds checks to the result. All decodes share this
// one table, so each has to give the right answer whatever an earlier one left in it.
Lzrw3Table table;

// Decodes with a guard band on both sides of the output, so a write outside shows.
bool Decode(const Bytes& packed, size_t length, Bytes* out) {
  constexpr size_t GUARD = 64;
  // The layout is guard, output, guard: for length 1 that is 129 bytes with the output at index
  // 64. The guards are checked even when decoding fails.
  Bytes space(length + 2 * GUARD, 0xA5);
  const bool ok = Lzrw3Decompress(packed.data(), static_cast<int32_t>(packed.size()), space.data() + GUARD,
                                  static_cast<int32_t>(length), table);
  for (size_t i = 0; i < GUARD; ++i) {
    EXPECT_EQ(space[i], 0xA5) << "written before the output";
    EXPECT_EQ(space[GUARD + length + i], 0xA5) << "written after the output";
  }
  // The copy is made after a failure too, so out has length bytes either way and only the return
  // value says whether they are the decoded data.
  out->assign(space.begin() + GUARD, space.begin() + GUARD + static_cast<std::ptrdiff_t>(length));
  return ok;
}

Bytes Text(size_t n) {
  static const char* words[] = {"the ",    "show ",  "engine ", "draws ", "a ",
                                "frame\n", "while ", "music ",  "plays. "};
  std::mt19937 rng(7);
  Bytes out;
  while (out.size() < n) {
    const char* w = words[rng() % 9];
    out.insert(out.end(), w, w + std::char_traits<char>::length(w));
  }
  out.resize(n);
  return out;
}

Bytes Random(size_t n) {
  std::mt19937 rng(11);
  Bytes out(n);
  for (auto& b : out) b = static_cast<unsigned char>(rng());
  return out;
}

Bytes Runs(size_t n) {
  std::mt19937 rng(3);
  Bytes out;
  while (out.size() < n) out.insert(out.end(), 1 + rng() % 300, static_cast<unsigned char>(rng() % 4));
  out.resize(n);
  return out;
}

Bytes Mixed(size_t n) {
  Bytes out = Text(n / 3);
  // Runs takes what the two thirds leave, so no byte is lost to rounding: 1048576 gives 349525 of
  // text, 349525 random and 349526 of runs.
  const Bytes r = Random(n / 3), u = Runs(n - out.size() - r.size());
  out.insert(out.end(), r.begin(), r.end());
  out.insert(out.end(), u.begin(), u.end());
  return out;
}

TEST(Lzrw3, DecodesThePublishedCompressorsOutput) {
  const std::filesystem::path dir = std::filesystem::path(VELMORA_TESTDATA_DIR) / "lzrw3";
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no " << dir;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".lzrw3") continue;
    std::filesystem::path plainPath = entry.path();
    // With no argument this drops the last extension, so a.txt.lzrw3 is compared with a.txt.
    plainPath.replace_extension();
    const Bytes packed = ReadAll(entry.path()), plain = ReadAll(plainPath);
    Bytes out;
    EXPECT_TRUE(Decode(packed, plain.size(), &out)) << entry.path();
    EXPECT_EQ(out, plain) << entry.path();
    ++files;
  }
  // Without this, a folder holding no .lzrw3 file would pass with nothing checked.
  EXPECT_GT(files, 0);
}

TEST(Lzrw3, RoundTrips) {
  struct Case {
    const char* what;
    Bytes data;
    bool shrinks;
  };
  Bytes start(LZRW3_START_TEXT, LZRW3_START_TEXT + LZRW3_MAX_COPY);  // matches the initial table
  Bytes overlap = Bytes{'a', 'b'};
  for (int i = 0; i < 50; ++i)
    overlap.push_back(overlap[overlap.size() - 2]);  // copies that overlap their source
  const Case cases[] = {
      {"empty", {}, false},
      {"one byte", {'A'}, false},
      {"two bytes", {'A', 'B'}, false},
      {"18 bytes", Bytes(18, 'z'), false},
      {"the start text", start, false},
      {"overlapping copies", overlap, true},
      {"text", Text(50000), true},
      {"random", Random(50000), false},
      {"runs", Runs(50000), true},
      {"all zero", Bytes(70000, 0), true},
      {"1 MiB mixed", Mixed(1 << 20), true},
  };
  for (const Case& c : cases) {
    const Bytes packed = Lzrw3Compress(c.data.data(), c.data.size());
    ASSERT_GE(packed.size(), static_cast<size_t>(LZRW3_FLAG_BYTES)) << c.what;
    EXPECT_LE(packed.size(), c.data.size() + LZRW3_FLAG_BYTES) << c.what;
    if (c.shrinks) {
      EXPECT_EQ(packed[0], LZRW3_FLAG_COMPRESS) << c.what;
      EXPECT_LT(packed.size(), c.data.size()) << c.what;
    }
    // The bound is worked out from the packed size alone, so it has to cover the real length in
    // each case.
    EXPECT_LE(static_cast<int64_t>(c.data.size()), Lzrw3MaxUnpacked(static_cast<int32_t>(packed.size())))
        << c.what;
    Bytes out;
    EXPECT_TRUE(Decode(packed, c.data.size(), &out)) << c.what;
    EXPECT_EQ(out, c.data) << c.what;
  }
}

TEST(Lzrw3, AllZeroCompressesNearTheBestRatio) {
  // 288 is 16 items of 18 bytes. Such a group packs to a 2-byte control word and 16 copy items of
  // 2 bytes, 34 in all, so the limit is 3440, with 40 spare for the flag word and the opening
  // literals.
  const Bytes zeros(288 * 100, 0);
  const Bytes packed = Lzrw3Compress(zeros.data(), zeros.size());
  // After a few literals every item is an 18-byte copy: 34 bytes per 288.
  EXPECT_LT(packed.size(), 34u * 100 + 40);
}

TEST(Lzrw3, CorruptStreamsFailInsideTheirBuffers) {
  const Bytes plain = Text(5000);
  const Bytes good = Lzrw3Compress(plain.data(), plain.size());
  ASSERT_EQ(good[0], LZRW3_FLAG_COMPRESS);
  Bytes out;
  struct Case {
    const char* what;
    Bytes packed;
    size_t length;
  };
  Bytes lone = {0, 0, 0, 0, 0, 0};  // 16 literals, then one byte where a control word belongs
  lone.insert(lone.end(), 17, 'a');
  Bytes halfCopy = {0, 0, 0, 0, 1, 0, 0x12};  // a copy item cut after its first byte
  const Case cases[] = {
      {"wants more output than the stream gives", good, plain.size() + 1},
      {"gives more output than wanted", good, plain.size() - 1},
      {"truncated stream", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
       plain.size()},
      {"shorter than the flag word", Bytes{0, 0}, 0},
      {"unknown flag byte", Bytes{7, 0, 0, 0, 'a'}, 1},
      {"verbatim block of the wrong length", Bytes{1, 0, 0, 0, 'a', 'b'}, 1},
      {"lone byte in place of a control word", lone, 17},
      {"copy item cut short", halfCopy, 3},
      {"all copy items", Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 10},
  };
  for (const Case& c : cases) EXPECT_FALSE(Decode(c.packed, c.length, &out)) << c.what;

  // Every single-byte change and every cut of a valid stream decodes or fails, always in bounds.
  std::mt19937 rng(5);
  for (int i = 0; i < 2000; ++i) {
    Bytes bad = good;
    // The index starts past the flag word, so the stream stays marked as compressed and the change
    // lands in control words or items.
    bad[LZRW3_FLAG_BYTES + rng() % (bad.size() - LZRW3_FLAG_BYTES)] = static_cast<unsigned char>(rng());
    bad.resize(bad.size() - rng() % 4);
    // The return value is ignored because a changed literal can still decode to the full length;
    // the guard checks inside Decode are the test.
    Decode(bad, plain.size(), &out);
  }
}

}  // namespace
