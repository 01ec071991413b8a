// The SSE2 blends against their plain twins, byte for byte on random frames,
// with lengths that leave every remainder after the four-pixel steps.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fx/blend.h"
#include "fx/frame_texture.h"

namespace {

std::vector<uint32_t> Random(std::mt19937& random, size_t n) {
  std::vector<uint32_t> v(n);
  for (uint32_t& p : v) p = random();
  return v;
}

TEST(BlendTest, Sse2MatchesThePlainKernels) {
  const BlendKernels* sse2 = Sse2Blend();
  if (!sse2) GTEST_SKIP() << "built without SSE2";
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    const size_t n = round < 40 ? static_cast<size_t>(round) : 640 + random() % 13;
    const std::vector<uint32_t> target = Random(random, n), other = Random(random, n),
                                mask = Random(random, n);
    const uint8_t a = round < 2 ? static_cast<uint8_t>(round * 255) : static_cast<uint8_t>(random());
    const int32_t c = round < 4 ? (round % 2 ? 255 : -255) : static_cast<int32_t>(random() % 511) - 255;
    std::vector<uint32_t> plain = target, fast = target;
    PLAIN_BLEND.crossFade(plain.data(), other.data(), static_cast<int32_t>(n), a);
    sse2->crossFade(fast.data(), other.data(), static_cast<int32_t>(n), a);
    ASSERT_EQ(fast, plain) << "crossFade a=" << int(a) << " n=" << n;
    plain = fast = target;
    PLAIN_BLEND.addFaded(plain.data(), other.data(), static_cast<int32_t>(n), a);
    sse2->addFaded(fast.data(), other.data(), static_cast<int32_t>(n), a);
    ASSERT_EQ(fast, plain) << "addFaded a=" << int(a) << " n=" << n;
    plain = fast = target;
    PLAIN_BLEND.maskFade(plain.data(), other.data(), mask.data(), static_cast<int32_t>(n), c);
    sse2->maskFade(fast.data(), other.data(), mask.data(), static_cast<int32_t>(n), c);
    ASSERT_EQ(fast, plain) << "maskFade c=" << c << " n=" << n;
  }
}

// The plain kernels on chosen bytes (target, other, mask in byte 0).
TEST(BlendTest, PlainKernelsFollowTheirRules) {
  struct Case {
    uint32_t t, p, m;
    int a, c;
    uint32_t cross, added, masked;
  };
  const Case cases[] = {
      // a = 255: the target unchanged, nothing added; mask 0 with c = 255 keeps the target too.
      {0x10, 0xF0, 0x00, 255, 255, 0x10, 0x10, 0x10},
      // a = 0: the other picture; all of it added.
      {0x10, 0xF0, 0x00, 0, -255, 0xF0, 0xFF, 0xF0},
      // a = 127: max(0, p - 127) + max(0, t - 128); mask 200 with c = -73 gives m = 127.
      {0xC8, 0x90, 0xC8, 127, -73, 0x11 + 0x48, 0xC8 + 0x11, 0x11 + 0x48},
  };
  for (const Case& k : cases) {
    uint32_t t = k.t;
    PLAIN_BLEND.crossFade(&t, &k.p, 1, static_cast<uint8_t>(k.a));
    EXPECT_EQ(t & 0xFF, k.cross);
    t = k.t;
    PLAIN_BLEND.addFaded(&t, &k.p, 1, static_cast<uint8_t>(k.a));
    EXPECT_EQ(t & 0xFF, k.added);
    t = k.t;
    PLAIN_BLEND.maskFade(&t, &k.p, &k.m, 1, k.c);
    EXPECT_EQ(t & 0xFF, k.masked);
  }
}

TEST(FrameTextureTest, SizesAndTheirSourcePixels) {
  struct Case {
    int w, h, accepted;
    int column, row;  // source of texel (319, 239)
  };
  const Case cases[] = {
      {320, 240, 1, 319, 239}, {640, 480, 1, 638, 478}, {400, 300, 1, 398, 299}, {320, 200, 0, 0, 0}};
  for (const Case& c : cases) {
    std::vector<uint32_t> frame(static_cast<size_t>(c.w) * c.h);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint32_t>(i);
    std::vector<uint32_t> texture(FRAME_TEXTURE_WIDTH * FRAME_TEXTURE_HEIGHT, 7);
    EXPECT_EQ(CopyFrameToTexture(frame.data(), c.w, c.h, texture.data()), c.accepted) << c.w;
    if (!c.accepted) {
      EXPECT_EQ(texture, std::vector<uint32_t>(texture.size(), 7));
      continue;
    }
    EXPECT_EQ(texture[239 * 512 + 319], static_cast<uint32_t>(c.row * c.w + c.column)) << c.w;
    EXPECT_EQ(texture[239 * 512 + 320], 7u);
    EXPECT_EQ(texture[240 * 512], 7u);
  }
}

}  // namespace
