/*
 * Checks the conversion of 32-bit frame pixels to the 16- and 15-bit display layouts, and the copy
 * at 32 bits. Fixed pixels with known results come first, then every grey level, then
 * pseudo-random runs compared with the shift-and-mask rule. Guard values behind the output catch a
 * write past the requested count.
 */
#include "shell/convert_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct ConvertCase {
  uint32_t pixel;
  uint16_t to565, to555;
};

// Each channel keeps its top five bits. For 0x123456 these are red 2, green 6 and blue 10: 5-6-5
// gives 0x1000 + 0x0180 + 0x000A = 0x118A, 5-5-5 gives 0x0800 + 0x00C0 + 0x000A = 0x08CA.
constexpr ConvertCase cases[] = {
    {0x00FFFFFF, 0xFFDF, 0x7FFF},  // white: green's low bit of 5-6-5 stays 0
    {0x00000000, 0x0000, 0x0000}, {0x00FF0000, 0xF800, 0x7C00}, {0x0000FF00, 0x07C0, 0x03E0},
    {0x000000FF, 0x001F, 0x001F}, {0xFF000000, 0x0000, 0x0000},  // the top byte carries no colour
    {0x00123456, 0x118A, 0x08CA}, {0x00070307, 0x0000, 0x0000},  // below one step of each channel
};

TEST(ConvertPixels, EachDepthGivesTheDisplayLayout) {
  for (const ConvertCase& c : cases) {
    uint16_t out16 = 0xAAAA, out15 = 0xAAAA;
    uint32_t out32 = 0;
    ConvertPixelsTo(16, &out16, &c.pixel, 1);
    ConvertPixelsTo(15, &out15, &c.pixel, 1);
    ConvertPixelsTo(32, &out32, &c.pixel, 1);
    EXPECT_EQ(out16, c.to565) << std::hex << c.pixel;
    EXPECT_EQ(out15, c.to555) << std::hex << c.pixel;
    // At 32 bits the pixel comes out whole, its top byte included.
    EXPECT_EQ(out32, c.pixel);
  }
}

TEST(ConvertPixels, BitFiveOf565AndBitFifteenOf555AreAlwaysClear) {
  std::vector<uint32_t> source;
  for (uint32_t v = 0; v < 256; v++) source.push_back((v << 16) | (v << 8) | v | 0xFF000000u);
  std::vector<uint16_t> out16(source.size()), out15(source.size());
  ConvertPixelsTo(16, out16.data(), source.data(), static_cast<int32_t>(source.size()));
  ConvertPixelsTo(15, out15.data(), source.data(), static_cast<int32_t>(source.size()));
  for (size_t i = 0; i < source.size(); i++) {
    EXPECT_EQ(out16[i] & 0x0020, 0) << i;
    EXPECT_EQ(out15[i] & 0x8000, 0) << i;
  }
}

TEST(ConvertPixels, ConvertsExactlyNPixels) {
  const uint32_t source[3] = {0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF};
  uint16_t out[4] = {1, 1, 1, 1};
  ConvertPixelsTo(16, out, source, 3);
  EXPECT_EQ(out[2], 0xFFDF);
  EXPECT_EQ(out[3], 1);
  EXPECT_EQ(ExpectedPitch(320, 32), 1280);
  EXPECT_EQ(ExpectedPitch(320, 16), 640);
  // Fifteen bits still take two bytes a pixel, so the row is as long as at 16.
  EXPECT_EQ(ExpectedPitch(320, 15), 640);
}

}  // namespace

namespace {

// The wide path against the per-pixel rule, for every length up to a few blocks.
TEST(ConvertPixels, EveryLengthMatchesThePerPixelRule) {
  std::vector<uint32_t> source(67);
  // The fixed seed and the wrapping unsigned arithmetic give the same pixels on every run.
  uint32_t seed = 7;
  for (uint32_t& p : source) p = seed = seed * 1664525u + 1013904223u;
  // Length 0 must leave even the first element alone, and 67 is no multiple of 2, 4, 8 or 16, so a
  // tail remains after whole blocks.
  for (int32_t n = 0; n <= 67; n++) {
    std::vector<uint16_t> out16(n + 1, 0x1234), out15(n + 1, 0x1234);
    ConvertPixelsTo(16, out16.data(), source.data(), n);
    ConvertPixelsTo(15, out15.data(), source.data(), n);
    for (int32_t i = 0; i < n; i++) {
      uint32_t p = source[i];
      // Green lies in bits 8 to 15; shifted down by 5 and masked with 0x07C0, only its top five
      // bits land in bits 6 to 10, and bit 5 stays clear.
      ASSERT_EQ(out16[i], ((p >> 3) & 0x1F) | ((p >> 5) & 0x07C0) | ((p >> 8) & 0xF800)) << n << " " << i;
      ASSERT_EQ(out15[i], ((p >> 3) & 0x1F) | ((p >> 6) & 0x03E0) | ((p >> 9) & 0x7C00)) << n << " " << i;
    }
    EXPECT_EQ(out16[n], 0x1234);
    EXPECT_EQ(out15[n], 0x1234);
  }
}

}  // namespace
