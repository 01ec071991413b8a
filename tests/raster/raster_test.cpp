/*
 * Checks float conversions, raster set-up and the fatal exit against exact results. The raster
 * tests that touch the shared raster state call RasterReset() before SetRasterViewport(), as no
 * fixture does it for them.
 */
#include "raster/raster.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>

#include "core/fixmath.h"

TEST(FixMath, ConversionsRoundAsNamedAndMapOutOfRangeToMinInt) {
  struct Case {
    float in;
    int32_t floor, trunc;
  };
  // 2147483520 is the largest float below 2^31. Anything out of range gives INT32_MIN, which is
  // also the correct result for -2^31, so that value alone does not prove an error.
  const Case cases[] = {
      {2.5f, 2, 2},
      {-2.5f, -3, -2},
      {-0.0f, 0, 0},
      {3.0f, 3, 3},
      {-1e-7f, -1, 0},
      {2147483648.0f, INT32_MIN, INT32_MIN},
      {-2147483648.0f, INT32_MIN, INT32_MIN},
      {-3e9f, INT32_MIN, INT32_MIN},
      {NAN, INT32_MIN, INT32_MIN},
      {2147483520.0f, 2147483520, 2147483520},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloorToInt(c.in), c.floor) << c.in;
    EXPECT_EQ(TruncToInt(c.in), c.trunc) << c.in;
  }
  // -0.0f has only its sign bit set, so it sorts below NEAR_Z only if the bits are compared as a
  // signed integer.
  EXPECT_LT(FloatBits(-0.0f), FloatBits(NEAR_Z));
  EXPECT_LT(FloatBits(4.9f), FloatBits(NEAR_Z));
  EXPECT_GT(FloatBits(5.0001f), FloatBits(NEAR_Z));
}

TEST(Raster, Log2SizeMapsPowersOfTwoAndEverythingElseToOne) {
  const int sizes[][2] = {{4, 2},   {8, 3},   {16, 4},    {32, 5},    {64, 6},    {128, 7},
                          {256, 8}, {512, 9}, {1024, 10}, {2048, 11}, {4096, 12}, {100, 1},
                          {2, 1},   {1, 1},   {0, 1},     {8192, 1},  {-4, 1}};
  for (const auto& s : sizes) EXPECT_EQ(Log2Size(s[0]), s[1]) << s[0];
}

TEST(Raster, ViewportSetsCentreOffsetAndClipWindow) {
  RasterReset();
  SetRasterViewport(320, 240);
  // 38560 is the index of column 160 in row 120, the centre pixel.
  EXPECT_EQ(raster.target.rasterOffset, 320 * 240 / 2 + 160);
  EXPECT_EQ(raster.clip.clipLeft, -161);
  EXPECT_EQ(raster.clip.clipRight, 159);
  EXPECT_EQ(raster.clip.clipTop, -120);
  EXPECT_EQ(raster.clip.clipBottom, 119);
}

TEST(Raster, ClearZBufferClearsExactlyTheTarget) {
  RasterReset();
  SetRasterViewport(8, 4);
  int16_t z[8 * 4 + 1];
  for (int16_t& e : z) e = 77;
  raster.target.zBuffer = z;
  ClearZBuffer();
  for (int i = 0; i < 32; ++i) EXPECT_EQ(z[i], 0);
  EXPECT_EQ(z[32], 77);
}

// The block runs in a child process, so neither dup2 nor the exit touches the test runner.
TEST(RasterDeathTest, TriExceptionPrintsItsReportAndExitsWithOne) {
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the report goes to standard output; the matcher reads standard error
        TriException("boom");
      },
      testing::ExitedWithCode(1), "TRI-Exception: \\[boom\\]\a\n");
}
