// The pixel filters' frame passes on small frames of known pixels.

#include "fx/pixel_filters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "pd3d/pd3d_state.h"

namespace {

// The kernel sets to run known cases on: the plain twins, and SSE2 where built.
std::vector<const FilterKernels*> KernelSets() {
  std::vector<const FilterKernels*> sets{&PLAIN_FILTERS};
  if (Sse2Filters()) sets.push_back(Sse2Filters());
  return sets;
}

std::vector<uint32_t> RandomPixels(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> pixels(count);
  for (uint32_t& p : pixels) p = random();
  return pixels;
}

TEST(DepthFilters, CueAndFogByDepth) {
  struct Case {
    uint16_t depth;
    uint32_t pixel, cue, fog;
  };
  const Case cases[] = {
      {0, 0x12345678u, 0x12345678u, 0x12345678u},      // nothing drawn here
      {7, 0x00808080u, 0x00808080u, 0x00808080u},      // still v = 0
      {8, 0xAAFF0180u, 0xAA000000u, 0xAAFFFFFFu},      // farthest: d = 255
      {16, 0x00FF0180u, 0x00010000u, 0x00FFFFFFu},     // d = 254
      {1024, 0x00800040u, 0x00000000u, 0x00FF80C0u},   // v = 128, d = 128
      {2040, 0x00FF0100u, 0x00FE0000u, 0x00FF0201u},   // near: d = 1
      {65535, 0x7F000000u, 0x7F000000u, 0x7F010101u},  // v limited to 255
  };
  // Each case once alone and once in a run of 8 (the vector path's width).
  for (const FilterKernels* kernels : KernelSets())
    for (const Case& c : cases)
      for (int32_t count : {1, 8}) {
        std::vector<uint32_t> cue(count, c.pixel), fog(count, c.pixel);
        const std::vector<uint16_t> depth(count, c.depth);
        kernels->depthCue(cue.data(), depth.data(), count);
        kernels->depthFog(fog.data(), depth.data(), count);
        EXPECT_EQ(cue, std::vector<uint32_t>(count, c.cue)) << "depth " << c.depth;
        EXPECT_EQ(fog, std::vector<uint32_t>(count, c.fog)) << "depth " << c.depth;
      }
}

TEST(FrameFilters, ClearAndInvert) {
  for (const FilterKernels* kernels : KernelSets()) {
    std::vector<uint32_t> frame = RandomPixels(37, 1);
    const std::vector<uint32_t> before = frame;
    kernels->invertFrame(frame.data(), 37);
    for (size_t i = 0; i < frame.size(); ++i) ASSERT_EQ(frame[i], ~before[i]);
    kernels->invertFrame(frame.data(), 37);
    EXPECT_EQ(frame, before);  // twice gives the frame back
  }
  std::vector<uint32_t> frame = RandomPixels(37, 1);
  const uint32_t last = frame[36];
  ClearFrame(frame.data(), 36);
  for (size_t i = 0; i < 36; ++i) ASSERT_EQ(frame[i], 0u) << i;
  EXPECT_EQ(frame[36], last);  // nothing past the count
}

TEST(FrameFilters, InvertKnownPixels) {
  for (const FilterKernels* kernels : KernelSets()) {
    uint32_t frame[3] = {0x00000000u, 0x00FF8001u, 0xFFFFFFFFu};
    kernels->invertFrame(frame, 3);
    EXPECT_EQ(frame[0], 0xFFFFFFFFu);
    EXPECT_EQ(frame[1], 0xFF007FFEu);
    EXPECT_EQ(frame[2], 0x00000000u);
  }
}

TEST(FrameFilters, EdgeOnUniformGreyIsBlackOnEvenPixels) {
  const uint32_t grey = 0x00404040u;
  for (const FilterKernels* kernels : KernelSets()) {
    std::vector<uint32_t> frame(20, grey);
    kernels->edgeFilter(frame.data(), 20);
    for (size_t i = 0; i < 16; i += 2) EXPECT_EQ(frame[i], 0u) << i;
    for (size_t i = 1; i < 20; i += 2) EXPECT_EQ(frame[i], grey) << i;
    // The last two even pixels see 0 beyond the frame: 3 and 1 grey pixels of 4.
    // i = 16: c = grey - 3 grey / 4 = 0x101010, s = 48; i = 18: c = 0x303030, s = 144.
    EXPECT_EQ(frame[16], 0x000C0C06u);
    EXPECT_EQ(frame[18], 0x00242412u);
  }
}

TEST(FrameFilters, EdgeReadsThePictureBeforeThePass) {
  // A bright pixel at 4 makes pixels 0 and 2 darker than their neighbours
  // (c wraps below 0 byte by byte); pixel 4 itself stands out of a black row.
  for (const FilterKernels* kernels : KernelSets()) {
    uint32_t frame[9] = {0, 0, 0, 0, 0x00FF0000u, 0, 0, 0, 0};
    kernels->edgeFilter(frame, 9);
    // c = -(0xFF0000 >> 2) = 0xFFC04000 as an integer: bytes 0x00, 0x40, 0xC0, s = 256.
    EXPECT_EQ(frame[0], 32u + 64u * 257u * 256u);
    EXPECT_EQ(frame[2], 32u + 64u * 257u * 256u);
    // c = 0xFF0000: s = 255.
    EXPECT_EQ(frame[4], 31u + 63u * 257u * 256u);
    EXPECT_EQ(frame[6], 0u);
    EXPECT_EQ(frame[8], 0u);  // i = 8 is not below count - 1: left alone, and it was 0
    for (int i = 1; i < 9; i += 2) EXPECT_EQ(frame[i], 0u);
  }
}

TEST(TrailFilters, BlurHalvesTheDifferenceAndConverges) {
  const auto BlurTrail = ActiveFilters().blurTrail;
  const std::vector<uint32_t> picture = RandomPixels(13, 2);
  std::vector<uint32_t> trail(13, 0u);
  BlurTrail(trail.data(), picture.data(), 13);
  for (size_t i = 0; i < 13; ++i) EXPECT_EQ(trail[i], (picture[i] >> 1) & 0x7F7F7F7Fu);
  // From any trail, a still picture is reached within eight more frames:
  // each byte settles within 2 below the picture's byte and stays there.
  trail = RandomPixels(13, 3);
  for (int frame = 0; frame < 9; ++frame) BlurTrail(trail.data(), picture.data(), 13);
  std::vector<uint32_t> settled = trail;
  BlurTrail(settled.data(), picture.data(), 13);
  EXPECT_EQ(settled, trail);
  for (size_t i = 0; i < 13; ++i)
    for (int shift = 0; shift < 32; shift += 8) {
      const int p = (picture[i] >> shift) & 0xFF, t = (trail[i] >> shift) & 0xFF;
      EXPECT_LE(t, p);
      EXPECT_GE(t, p - 2);
    }
}

TEST(TrailFilters, ShineFeedsAndFadesTheGlow) {
  struct Case {
    uint32_t frame, glow, shown, kept;
  };
  const Case cases[] = {
      {0x00C8C8C8u, 0x00000000u, 0x00C8C8C8u, 0x00101010u},  // 200 feeds 24, less 8
      {0x00C81064u, 0x00100505u, 0x00D81569u, 0x00200000u},  // dim bytes only fade
      {0xFAFAFAFAu, 0xFAFAFAFAu, 0xFFFFFFFFu, 0xF7F7F7F7u},  // all four bytes, saturating
  };
  for (const FilterKernels* kernels : KernelSets())
    for (const Case& c : cases)
      for (int32_t count : {1, 4}) {
        std::vector<uint32_t> frame(count, c.frame), glow(count, c.glow);
        kernels->shineGlow(frame.data(), glow.data(), count);
        EXPECT_EQ(frame, std::vector<uint32_t>(count, c.shown));
        EXPECT_EQ(glow, std::vector<uint32_t>(count, c.kept));
      }
}

// Every pass that has an SSE2 path gives what its plain twin gives, on
// random frames of lengths that leave remainders.
TEST(SimdPaths, MatchTheirPlainTwins) {
  const FilterKernels* sse2 = Sse2Filters();
  if (!sse2) GTEST_SKIP() << "built without SSE2";
  const FilterKernels& plain = PLAIN_FILTERS;
  for (int32_t count : {1, 3, 4, 7, 8, 9, 64, 1027}) {
    const std::vector<uint32_t> picture = RandomPixels(count, 10 + count);
    const std::vector<uint32_t> other = RandomPixels(count, 20 + count);
    std::vector<uint32_t> a = other, b = other;
    sse2->blurTrail(a.data(), picture.data(), count);
    plain.blurTrail(b.data(), picture.data(), count);
    EXPECT_EQ(a, b) << "blur, " << count;
    std::vector<uint32_t> fa = picture, fb = picture, ga = other, gb = other;
    sse2->shineGlow(fa.data(), ga.data(), count);
    plain.shineGlow(fb.data(), gb.data(), count);
    EXPECT_EQ(fa, fb) << "shine frame, " << count;
    EXPECT_EQ(ga, gb) << "shine glow, " << count;
    // Depths over the whole range, with the undrawn 0..7 and the near end often.
    std::vector<uint16_t> depth(count);
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t r = other[i];
      depth[i] = static_cast<uint16_t>(r % 3 == 0 ? r % 8 : r % 3 == 1 ? 2030 + r % 20 : r >> 16);
    }
    a = b = picture;
    sse2->invertFrame(a.data(), count);
    plain.invertFrame(b.data(), count);
    EXPECT_EQ(a, b) << "invert, " << count;
    a = b = picture;  // random top bytes: the sums wrap as 32-bit integers
    sse2->edgeFilter(a.data(), count);
    plain.edgeFilter(b.data(), count);
    EXPECT_EQ(a, b) << "edge, " << count;
    a = b = picture;
    sse2->depthCue(a.data(), depth.data(), count);
    plain.depthCue(b.data(), depth.data(), count);
    EXPECT_EQ(a, b) << "cue, " << count;
    a = b = picture;
    sse2->depthFog(a.data(), depth.data(), count);
    plain.depthFog(b.data(), depth.data(), count);
    EXPECT_EQ(a, b) << "fog, " << count;
    std::vector<uint8_t> noise(count);
    for (int32_t i = 0; i < count; ++i) noise[i] = static_cast<uint8_t>(other[i] >> 24);
    for (int32_t k : {0, 1, 77, 127}) {
      a = b = picture;
      sse2->byteNoise(a.data(), count, noise.data(), k);
      plain.byteNoise(b.data(), count, noise.data(), k);
      EXPECT_EQ(a, b) << "dither, k " << k << ", " << count;
      a = b = picture;
      std::vector<uint8_t> noiseA = noise, noiseB = noise;
      sse2->luminanceNoise(a.data(), count, noiseA.data(), k);
      plain.luminanceNoise(b.data(), count, noiseB.data(), k);
      EXPECT_EQ(a, b) << "dither mode 2, k " << k << ", " << count;
      EXPECT_EQ(noiseA, noiseB) << "dither mode 2 noise, k " << k << ", " << count;
    }
    if (count >= 8)  // white pixels (and near misses) at random places
      for (int32_t at = 0; at + 8 <= count; at += 3) {
        std::vector<uint32_t> row(picture.begin() + at, picture.begin() + at + 8);
        for (int32_t i = 0; i < 8; ++i)
          if (other[at + i] % 5 == 0) row[i] = other[at + i] % 2 ? 0x00FFFFFFu : 0xFFFFFFFFu;
        EXPECT_EQ(sse2->firstWhiteOf8(row.data()), plain.firstWhiteOf8(row.data())) << "glanz, " << at;
      }
    uint64_t sumsA[3] = {1, 2, 3}, sumsB[3] = {1, 2, 3};
    sse2->dotSumRow(picture.data(), count, sumsA);
    plain.dotSumRow(picture.data(), count, sumsB);
    EXPECT_TRUE(std::equal(sumsA, sumsA + 3, sumsB)) << "dot sums, " << count;
    for (uint32_t average : {0x00000000u, 0x00FF80FFu, other[0] & 0x00FFFFFFu}) {
      a = b = picture;
      sse2->dotPaintRow(a.data(), count, noise.data(), average);
      plain.dotPaintRow(b.data(), count, noise.data(), average);
      EXPECT_EQ(a, b) << "dot paint, " << count;
    }
  }
}

TEST(Dither, LuminanceThresholdMode) {
  // k = 40: q = 5, each noise byte n becomes (n + 40) and 127.
  uint32_t frame[3] = {0x00606060u, 0x00101010u, 0xAB303030u};
  uint8_t noise[6] = {9, 9, 0, 100, 100, 9};
  DitherPass(frame, 3, noise + 2, 2, 40, 1);  // reads noise[3..5]
  // lum 72 > n 12: blue 5 + 60, grey 60.
  EXPECT_EQ(frame[0], 0x003C3C41u);
  // lum 12 <= n 12: (12 - 12) / 16 = 0.
  EXPECT_EQ(frame[1], 0x00000000u);
  // lum 36 < n 49: 13 / 16 = 0; the top byte stays.
  EXPECT_EQ(frame[2], 0xAB000000u);
  EXPECT_EQ(noise[3], 12);
  EXPECT_EQ(noise[4], 12);
  EXPECT_EQ(noise[5], 49);
  EXPECT_EQ(noise[2], 0);  // before the read position: untouched
}

TEST(Dither, ByteNoiseModes) {
  // k = 100, noise 60: t starts at 160, then 4, 104, 204, 48 for the four bytes.
  for (int32_t mode : {0, 1}) {
    uint32_t pixel = 0x10FF6420u;  // bytes 0x20, 0x64, 0xFF, 0x10
    uint8_t noise[1] = {60};
    DitherPass(&pixel, 1, noise, mode, 100, 0);
    // 0x20 - 4 = 28; 104 > 100: 4 / 16 = 0; 255 - 204 = 51; 48 > 16: 32 / 16 = 2.
    EXPECT_EQ(pixel, 0x0233001Cu) << mode;
    EXPECT_EQ(noise[0], 60) << "the noise is only read";
  }
}

TEST(Dither, SmearingTouchesOnlyTheFirstHalf) {
  constexpr int32_t WIDTH = 320, HEIGHT = 240;  // runs start up to 20160 bytes in
  constexpr size_t SIZE = 8 * WIDTH * HEIGHT;
  std::vector<uint8_t> plain(SIZE), smeared(SIZE);
  pd3dState.randomState = 12345;
  FillDitherNoise(plain.data(), WIDTH, HEIGHT, 0);
  pd3dState.randomState = 12345;
  FillDitherNoise(smeared.data(), WIDTH, HEIGHT, 1);
  const size_t half = SIZE / 2;
  EXPECT_TRUE(std::equal(plain.begin() + half, plain.end(), smeared.begin() + half));
  EXPECT_FALSE(std::equal(plain.begin(), plain.begin() + half, smeared.begin()));
}

TEST(Dot, MaskIsARoundDotWithASoftRim) {
  uint8_t mask[16 * 16];
  BuildDotMask(mask, 16, 16);
  EXPECT_EQ(mask[8 * 16 + 8], 0);     // centre
  EXPECT_EQ(mask[8 * 16 + 14], 0);    // radius 6: still inside
  EXPECT_EQ(mask[8 * 16 + 15], 127);  // radius 7: half way up the rim (h = 128)
  EXPECT_EQ(mask[8 * 16 + 0], 255);   // radius 8
  EXPECT_EQ(mask[0], 255);            // corner
  for (int i = 0; i < 16; ++i)
    for (int j = 1; j < 16; ++j)
      ASSERT_EQ(mask[i * 16 + j], mask[(16 - i) % 16 * 16 + (16 - j)]) << i << "," << j;
}

TEST(Dot, SixteenPixelBlocksAtFullSize) {
  // Every 16 x 16 block its own colour: after the mosaic each block's centre
  // shows that colour and its corner is black, for all 40 x 30 blocks.
  constexpr int32_t WIDTH = 640, HEIGHT = 480;
  std::vector<uint32_t> frame(WIDTH * HEIGHT);
  auto colour = [](int bx, int by) { return 0x00400000u + (uint32_t(by) << 8) + uint32_t(bx) * 4 + 0x80; };
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x) frame[y * WIDTH + x] = colour(x / 16, y / 16) | 0xFF000000u;
  std::vector<uint8_t> mask(16 * 16);
  BuildDotMask(mask.data(), 16, 16);
  DotMosaic(frame.data(), WIDTH, HEIGHT, mask.data(), 16, 16);
  for (int by = 0; by < 30; ++by)
    for (int bx = 0; bx < 40; ++bx) {
      ASSERT_EQ(frame[(by * 16 + 8) * WIDTH + bx * 16 + 8], colour(bx, by)) << bx << "," << by;
      ASSERT_EQ(frame[(by * 16) * WIDTH + bx * 16], 0u) << bx << "," << by;
    }
}

TEST(Dot, EdgeBlocksAreClippedAndAveragedOverTheirOwnPixels) {
  // A 5 x 3 frame in 4 x 2 blocks: the right blocks are 1 wide, the bottom
  // ones 1 tall. With a mask of zeros every pixel shows its block's average.
  const uint8_t mask[8] = {};
  uint32_t frame[15] = {
      0x10, 0x20, 0x30, 0x40, 0x00FF0000u,  //
      0x50, 0x60, 0x70, 0x80, 0x00010000u,  //
      0x03, 0x05, 0x07, 0x09, 0x0000FF00u,
  };
  DotMosaic(frame, 5, 3, mask, 4, 2);
  const uint32_t expected[15] = {
      0x48, 0x48, 0x48, 0x48, 0x00800000u,  //
      0x48, 0x48, 0x48, 0x48, 0x00800000u,  //
      0x06, 0x06, 0x06, 0x06, 0x0000FF00u,
  };
  for (int i = 0; i < 15; ++i) EXPECT_EQ(frame[i], expected[i]) << i;
}

TEST(Glanz, SpotIsAConeOfRadiusSixteen) {
  uint8_t spot[GLANZ_SPOT_SIZE * GLANZ_SPOT_SIZE];
  BuildGlanzSpot(spot);
  EXPECT_EQ(spot[16 * 32 + 16], 64);
  EXPECT_EQ(spot[16 * 32 + 1], 4);  // radius 15
  EXPECT_EQ(spot[16 * 32 + 0], 0);  // radius 16
  EXPECT_EQ(spot[0], 0);            // beyond the radius: 0, not a wrapped negative
  EXPECT_EQ(spot[31 * 32 + 31], 0);
}

TEST(Glanz, FindsTheFirstWhitePixelOfEachInnerBlock) {
  constexpr int32_t WIDTH = 40, HEIGHT = 32;
  std::vector<uint32_t> frame(WIDTH * HEIGHT, 0x00FFFFFEu);
  auto at = [&](int x, int y) -> uint32_t& { return frame[y * WIDTH + x]; };
  at(3, 3) = 0x00FFFFFFu;    // in the border
  at(35, 12) = 0x00FFFFFFu;  // right border: blocks start at x0 < 32
  at(12, 25) = 0x00FFFFFFu;  // bottom border: blocks start at y0 < 24
  at(22, 17) = 0x00FFFFFFu;  // block (16, 16): first by rows
  at(17, 18) = 0x00FFFFFFu;  // same block, a later row
  at(9, 9) = 0xFFFFFFFFu;    // the whole word must match
  at(31, 23) = 0x00FFFFFFu;  // block (24, 16), its last pixel
  int32_t xs[8], ys[8];
  ASSERT_EQ(FindGlanzSpots(frame.data(), WIDTH, HEIGHT, xs, ys, 8), 2);
  EXPECT_EQ(xs[0], 22);
  EXPECT_EQ(ys[0], 17);
  EXPECT_EQ(xs[1], 31);
  EXPECT_EQ(ys[1], 23);
  EXPECT_EQ(FindGlanzSpots(frame.data(), WIDTH, HEIGHT, xs, ys, 1), 1);  // the list's limit
}

}  // namespace
