// The frame deflater's SSE2 kernels against their plain twins: the same
// stream byte for byte, and one that zlib inflates back to the input.
#include "platform/offline/frame_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Input {
  std::string name;
  std::vector<uint8_t> bytes;
  int32_t pixelDistance, rowDistance;
};

std::vector<uint8_t> Bytes(size_t size, const std::function<uint8_t(size_t)>& at) {
  std::vector<uint8_t> v(size);
  for (size_t i = 0; i < size; i++) v[i] = at(i);
  return v;
}

uint32_t Next(uint32_t* seed) {
  *seed = *seed * 1664525u + 1013904223u;
  return *seed >> 24;
}

// Rows of 4-byte pixels (as the PNG writer's filtered rows are), and edge sizes
// around the 32 bytes the match search looks at a time.
std::vector<Input> Inputs() {
  uint32_t seed = 7;
  std::vector<Input> inputs = {
      {"flat", Bytes(40000, [](size_t) { return uint8_t{9}; }), 4, 400},
      {"gradient", Bytes(40000, [](size_t i) { return static_cast<uint8_t>(i / 4 % 400 / 2); }), 4, 400},
      {"rows repeat", Bytes(40000, [](size_t i) { return static_cast<uint8_t>((i % 400) * 7 % 251); }), 4,
       400},
      {"noise", Bytes(20000, [&](size_t) { return static_cast<uint8_t>(Next(&seed)); }), 4, 400},
      {"runs of noise",
       Bytes(30000, [&](size_t i) { return static_cast<uint8_t>(i % 64 < 20 ? Next(&seed) : 3); }), 3, 300},
      {"bytes alone",
       Bytes(5000, [&](size_t i) { return static_cast<uint8_t>(i % 3 ? 0 : Next(&seed) & 3); }), 1, 0},
  };
  for (size_t size : {0, 1, 3, 31, 32, 33, 47, 48, 65})
    inputs.push_back(
        {"size " + std::to_string(size), Bytes(size, [](size_t i) { return uint8_t(i % 5 == 0); }), 2, 8});
  return inputs;
}

TEST(FrameDeflate, PlainTwinWritesTheSameStreamAndZlibInflatesIt) {
  for (const Input& in : Inputs()) {
    std::vector<uint8_t> fast, plain;
    AppendFrameZlib(in.bytes.data(), in.bytes.size(), in.pixelDistance, in.rowDistance, &fast);
    AppendFrameZlibPlain(in.bytes.data(), in.bytes.size(), in.pixelDistance, in.rowDistance, &plain);
    EXPECT_EQ(fast, plain) << in.name;
    std::vector<uint8_t> back(in.bytes.size() + 1);
    uLongf length = back.size();
    ASSERT_EQ(uncompress(back.data(), &length, plain.data(), plain.size()), Z_OK) << in.name;
    back.resize(length);
    EXPECT_EQ(back, in.bytes) << in.name;
  }
}

// Flat and repeating rows shrink a lot: the match search finds both distances.
TEST(FrameDeflate, PlainTwinFindsPixelAndRowMatches) {
  for (const Input& in : Inputs()) {
    if (in.name != "flat" && in.name != "rows repeat") continue;
    std::vector<uint8_t> plain;
    AppendFrameZlibPlain(in.bytes.data(), in.bytes.size(), in.pixelDistance, in.rowDistance, &plain);
    EXPECT_LT(plain.size() * 20, in.bytes.size()) << in.name << ": " << plain.size() << " bytes";
  }
}

}  // namespace
