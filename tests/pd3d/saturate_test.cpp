// The saturating pixel helpers: rules, clipping, and the SSE2 kernels against
// their plain twins on random frames.

#include "pd3d/saturate.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Compares the SSE2 kernels with the plain ones on random pixels, then checks the functions for
// whole frames and rectangles against values worked out by hand. Every byte of a pixel saturates
// on its own, without a carry into its neighbour; the grey rectangles leave the top byte alone.
// The generator is passed by reference and starts from a fixed seed, so successive frames differ
// but each run repeats the same sequence.
std::vector<uint32_t> Random(std::mt19937& random, size_t n) {
  std::vector<uint32_t> v(n);
  for (uint32_t& p : v) p = random();
  return v;
}

TEST(SaturateTest, Sse2MatchesThePlainKernels) {
  const SaturateKernels* sse2 = Sse2Saturate();
  if (!sse2) GTEST_SKIP() << "built without SSE2";
  std::mt19937 random(9);
  for (int round = 0; round < 200; ++round) {
    // The first 40 rounds use lengths 0 to 39, so empty frames and short remainders occur; later
    // ones use 640 to 652 pixels.
    const size_t n = round < 40 ? static_cast<size_t>(round) : 640 + random() % 13;
    const std::vector<uint32_t> frame = Random(random, n), add = Random(random, n);
    // Rounds 0 and 1 pin the extremes 0 and 255; the cast keeps the low byte of the random
    // numbers.
    const uint8_t v = static_cast<uint8_t>(round < 2 ? round * 255 : random());
    std::vector<uint32_t> plain = frame, fast = frame;
    PLAIN_SATURATE.addValue(plain.data(), static_cast<int32_t>(n), v);
    sse2->addValue(fast.data(), static_cast<int32_t>(n), v);
    ASSERT_EQ(fast, plain);
    // Both copies start again from the untouched frame, so a result does not depend on the kernel
    // before it.
    plain = fast = frame;
    PLAIN_SATURATE.subValue(plain.data(), static_cast<int32_t>(n), v);
    sse2->subValue(fast.data(), static_cast<int32_t>(n), v);
    ASSERT_EQ(fast, plain);
    plain = fast = frame;
    PLAIN_SATURATE.addPixels(plain.data(), add.data(), static_cast<int32_t>(n));
    sse2->addPixels(fast.data(), add.data(), static_cast<int32_t>(n));
    ASSERT_EQ(fast, plain);
  }
}

TEST(SaturateTest, WholeFrameAddAndSubtract) {
  struct Case {
    int v;
    uint32_t added, taken;  // from 0x80FF0110
  };
  // For 0x20, adding gives 80+20=A0, FF stays FF, 01+20=21 and 10+20=30. Subtracting gives 60 and
  // DF, and the two small bytes stop at 0.
  const Case cases[] = {
      {0, 0x80FF0110, 0x80FF0110},
      {-5, 0x80FF0110, 0x80FF0110},
      {0x20, 0xA0FF2130, 0x60DF0000},
      {300, 0xFFFFFFFF, 0x00000000},  // above 255 counts as 255
  };
  for (const Case& c : cases) {
    // The fifth pixel lies past the count of 4 and must stay as it is.
    uint32_t p[5] = {0x80FF0110, 0x80FF0110, 0x80FF0110, 0x80FF0110, 0x80FF0110};
    AddSaturate(p, 4, c.v);
    EXPECT_EQ(p[3], c.added) << c.v;
    EXPECT_EQ(p[4], 0x80FF0110u) << "past count";
    uint32_t q = 0x80FF0110;
    SubSaturate(&q, 1, c.v);
    EXPECT_EQ(q, c.taken) << c.v;
  }
}

// A 3 x 2 grey image of bytes 0, 0x10, 0x20 / 0x30, 0x40, 0x50 on a 4 x 3 frame of 0x40808080.
TEST(SaturateTest, GreyRectsClipAndSkipZeroBytes) {
  const uint8_t grey[6] = {0, 0x10, 0x20, 0x30, 0x40, 0x50};
  struct Case {
    int x, y;
    int changedX, changedY;  // where grey byte 0x10 lands, or -1 when clipped away
  };
  // At (-1, -1) only bytes 0x40 and 0x50 remain visible, at (0, 0) and (1, 0).
  const Case cases[] = {{0, 0, 1, 0},    {2, 2, 3, 2},   {-1, -1, 0, -1},
                        {-3, 0, -1, -1}, {4, 0, -1, -1}, {1, 3, -1, -1}};
  for (const Case& c : cases) {
    for (int sub = 0; sub < 2; ++sub) {
      std::vector<uint32_t> frame(12, 0x40808080);
      (sub ? SubGreyRect : AddGreyRect)(frame.data(), 4, 3, c.x, c.y, grey, 3, 2);
      int changed = 0;
      for (int i = 0; i < 12; ++i) {
        if (frame[i] == 0x40808080) continue;
        ++changed;
        EXPECT_EQ(frame[i] >> 24, 0x40u) << "top byte kept";
        const int x = i % 4, y = i / 4, g = grey[(y - c.y) * 3 + (x - c.x)];
        // Results stay between 0x30 and 0xD0, so nothing saturates and each non-zero grey byte
        // changes its pixel.
        const uint32_t b = sub ? 0x80 - g : 0x80 + g;
        EXPECT_EQ(frame[i], 0x40000000u | b * 0x010101u) << x << "," << y;
      }
      // Counts the non-zero grey bytes that fall inside the frame, one by one, as an independent
      // check on the clipping.
      const int inside = [&] {
        int n = 0;
        for (int j = 0; j < 2; ++j)
          for (int i = 0; i < 3; ++i)
            n += grey[j * 3 + i] && c.x + i >= 0 && c.x + i < 4 && c.y + j >= 0 && c.y + j < 3;
        return n;
      }();
      EXPECT_EQ(changed, inside) << c.x << "," << c.y;
      if (c.changedX >= 0 && c.changedY >= 0) {  // (-1, -1) lands byte 0x10 at (0, -1), off the frame
        EXPECT_NE(frame[c.changedY * 4 + c.changedX], 0x40808080u);
      }
    }
  }
}

TEST(SaturateTest, ImageRectAddsAllFourBytesInsideTheFrame) {
  const uint32_t image[4] = {0x01020304, 0xFF000000, 0x00FF0000, 0x10101010};
  std::vector<uint32_t> frame(9, 0x80808080);
  AddImageRect(frame.data(), 3, 3, 1, 2, image, 2, 2);  // the second row falls below the frame
  std::vector<uint32_t> expected(9, 0x80808080);
  expected[7] = 0x81828384;
  expected[8] = 0xFF808080;
  EXPECT_EQ(frame, expected);
  // The rows are inside the frame here, so x alone has to clip the image away.
  AddImageRect(frame.data(), 3, 3, -2147483647, 0, image, 2, 2);  // far outside: nothing
  EXPECT_EQ(frame, expected);
}

}  // namespace
