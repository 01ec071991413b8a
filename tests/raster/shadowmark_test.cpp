/*
 * Fills polygons in a 16 x 16 image and checks which texels are darkened. A darkened texel has its
 * colour halved and bit 31 set, and that bit keeps a later polygon from halving it again. The
 * tests count marks through this bit, so SetUp starts all texels with it clear.
 */
#include "raster/shadowmark.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

class ShadowMarkTest : public testing::Test {
 protected:
  static constexpr int W = 16, H = 16;
  uint32_t image[W * H];
  void SetUp() override {
    for (uint32_t& t : image) t = 0x00F0F0F0u;
  }
  int Marked() {
    int c = 0;
    for (uint32_t t : image) c += (t >> 31) != 0;
    return c;
  }
};

TEST_F(ShadowMarkTest, TexelUnderTwoPolygonsIsHalvedOnce) {
  const float a[8] = {1.5f, 1.5f, 1.5f, 8.5f, 8.5f, 8.5f, 8.5f, 1.5f};
  const float b[8] = {4.5f, 4.5f, 4.5f, 12.5f, 12.5f, 12.5f, 12.5f, 4.5f};
  ShadowMarkFill(4, a, image, W, H);
  ShadowMarkFill(4, b, image, W, H);
  EXPECT_EQ(image[6 * W + 6], 0x80787878u);  // under both
  EXPECT_EQ(image[2 * W + 2], 0x80787878u);
  EXPECT_EQ(image[12 * W + 12], 0x80787878u);
  EXPECT_EQ(image[1 * W + 1], 0x00F0F0F0u);  // left edge exclusive, first row 2
  // Columns and rows 2 to 8 give 49, 5 to 12 give 64, and the shared square 5 to 8 of 16 texels
  // counts once: 97.
  EXPECT_EQ(Marked(), 7 * 7 + 8 * 8 - 4 * 4);
}

TEST_F(ShadowMarkTest, OnlyThreeToTenPointsAreDrawn) {
  float ring[2 * 11];
  for (int k = 0; k < 11; ++k) {
    // The negative angle walks the ring the same way round as the squares above.
    const float angle = -6.2831853f * k / 11;
    ring[2 * k] = 8 + 5 * std::cos(angle);
    ring[2 * k + 1] = 8 + 5 * std::sin(angle);
  }
  ShadowMarkFill(11, ring, image, W, H);
  EXPECT_EQ(Marked(), 0);
  ShadowMarkFill(10, ring, image, W, H);
  EXPECT_GT(Marked(), 0);
}

TEST_F(ShadowMarkTest, ScanlinesCrossingTheImageSideAreSkippedWhole) {
  const float tri[6] = {10.5f, 2.5f, 10.5f, 12.5f, 20.5f, 12.5f};
  ShadowMarkFill(3, tri, image, W, H);
  for (int row = 3; row <= 12; ++row) {
    // At row 7 the edge is at 15 and columns 11 to 15 are marked; at row 8 it reaches 16 and the
    // whole row is dropped.
    const int xe = int(std::floor(10.5f + (row - 2.5f)));  // right edge of slope 1
    int marked = 0;
    for (int x = 0; x < W; ++x) marked += (image[row * W + x] >> 31) != 0;
    EXPECT_EQ(marked, xe < W ? xe - 10 : 0) << row;
  }
}

TEST_F(ShadowMarkTest, PolyClipsToTheRectangle) {
  const float big[8] = {-20, -20, -20, 40, 40, 40, 40, -20};
  EXPECT_EQ(ShadowMarkPoly(4, big, image, W, H, 4, 5, 10, 12), 1);
  // Columns left + 1 .. right - 1 (the left edge is exclusive), rows top .. bottom - 1.
  for (int row = 0; row < H; ++row)
    for (int col = 0; col < W; ++col) {
      const bool in = col >= 5 && col <= 9 && row >= 5 && row <= 11;
      ASSERT_EQ((image[row * W + col] >> 31) != 0, in) << col << "," << row;
    }
  const float outside[6] = {11, 1, 11, 3, 14, 3};
  EXPECT_EQ(ShadowMarkPoly(3, outside, image, W, H, 4, 5, 10, 12), 0);
}

}  // namespace
