/*
 * Checks the glow drawing on a 320 by 240 frame filled with 0xFF000000. A drawn pixel comes back
 * with a zero top byte, which is how Changed() tells it from an untouched one. Lines are given
 * relative to the centre of the frame while At() takes raster columns and rows, so (0, 0) is read
 * at (160, 120).
 */
#include "raster/glow.h"

#include <gtest/gtest.h>

#include "raster_fixture.h"

namespace {

class GlowTest : public RasterTargetTest {
 protected:
  void SetUp() override {
    UseTarget(320, 240);
    std::fill(frame.begin(), frame.end(), 0xFF000000u);
  }
  uint32_t Blue(int col, int row) { return At(col, row) & 255; }
  int Changed() {
    int c = 0;
    for (uint32_t p : frame) c += p != 0xFF000000u;
    return c;
  }
};

TEST_F(GlowTest, HorizontalLineStaysFourPixelsInsideTheWindow) {
  // The ends lie 40 beyond the half width of 160, so clipping decides where the splats start and
  // stop. Inside, 128 from the pixel's own splat and 32 from each side make 192, or 0xC0.
  WireLine(frame.data(), {-200, 0, 200, 0});
  EXPECT_EQ(At(1, 120), 0xFF000000u);
  EXPECT_EQ(Blue(2, 120), 32u);   // neighbour of the first splat
  EXPECT_EQ(Blue(3, 120), 160u);  // first splat: 128 + 32 from its right neighbour
  for (int col = 4; col < 315; ++col) ASSERT_EQ(At(col, 120), 0x00C0C0C0u) << col;
  EXPECT_EQ(Blue(315, 120), 160u);  // last splat
  EXPECT_EQ(Blue(316, 120), 32u);
  EXPECT_EQ(At(317, 120), 0xFF000000u);
  EXPECT_EQ(At(100, 119), 0x00202020u);
  EXPECT_EQ(At(100, 121), 0x00202020u);
  EXPECT_EQ(At(100, 118), 0xFF000000u);
}

TEST_F(GlowTest, OnePointLinePlotsOneSplatAndCrossingLinesSaturate) {
  WireLine(frame.data(), {10, 10, 10, 10});
  EXPECT_EQ(Changed(), 5);
  EXPECT_EQ(At(170, 130), 0x00808080u);
  EXPECT_EQ(At(171, 130), 0x00202020u);
  EXPECT_EQ(At(170, 129), 0x00202020u);

  SetUp();
  WireLine(frame.data(), {-50, 0, 50, 0});
  WireLine(frame.data(), {0, -50, 0, 50});
  // Each line alone leaves 192 here; the sum of 384 is held at 255.
  EXPECT_EQ(At(160, 120), 0x00FFFFFFu);
  EXPECT_EQ(At(160, 100), 0x00C0C0C0u);
}

TEST_F(GlowTest, SteepLineStepsAlongY) {
  WireLine(frame.data(), {0, -10, 3, 10});  // y major: one splat per row
  for (int row = 110; row <= 130; ++row) {
    int centres = 0;
    for (int col = 155; col < 170; ++col) centres += Blue(col, row) >= 128;
    EXPECT_EQ(centres, 1) << row;
  }
  EXPECT_GE(Blue(160, 110), 128u);
  EXPECT_GE(Blue(163, 130), 128u);
}

TEST_F(GlowTest, SplatsNeedARowAboveAndBelow) {
  GlowSplat(frame.data(), 50, 1, 128);
  GlowSplat(frame.data(), 50, 239, 128);
  EXPECT_EQ(Changed(), 0);
  GlowSplat(frame.data(), 50, 2, 128);
  EXPECT_EQ(Changed(), 5);
}

TEST_F(GlowTest, PolyWireSkipsNearAndBackFaces) {
  raster.projectionFactor = 160.0f;
  const float front[9] = {-8, 8, 20, -8, -8, 20, 8, -8, 20};
  PolyWire(frame.data(), 3, front);
  EXPECT_GE(Blue(160 - 64, 120), 128u);  // (-8, 0, 20) projects to column 96
  EXPECT_GT(Changed(), 0);
  SetUp();
  const float back[9] = {-8, 8, 20, 8, -8, 20, -8, -8, 20};
  PolyWire(frame.data(), 3, back);
  // Wound like front, so it is the one vertex at 4.9, nearer than NEAR_Z, that drops the whole
  // polygon.
  const float near[9] = {-8, 8, 20, -8, -8, 4.9f, 8, -8, 20};
  PolyWire(frame.data(), 3, near);
  EXPECT_EQ(Changed(), 0);
}

}  // namespace
