#include "raster/fillers.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <random>

#include "core/pixels.h"
#include "raster_fixture.h"

namespace {

class FillerTest : public RasterTargetTest {
 protected:
  // Axis-aligned quad in raster coordinates, in drawing order (top left,
  // bottom left, bottom right, top right).
  void Quad(float left, float top, float right, float bottom, float* xy) {
    const float pts[8] = {Sx(left), Sy(top), Sx(left), Sy(bottom), Sx(right), Sy(bottom), Sx(right), Sy(top)};
    for (int k = 0; k < 8; ++k) xy[k] = pts[k];
  }
  int RowCount(int row) {
    int c = 0;
    for (int x = 0; x < width; ++x) c += At(x, row) != 0;
    return c;
  }
};

TEST_F(FillerTest, FirstScanlineAndPrestepFollowTheTopVertex) {
  // Left edge of slope 2 from (2, top) down 8 rows; right edge vertical at 28.
  // Texture rows are u = row + 0.5, so the first pixel shows the row the
  // attributes were prestepped to.
  struct Case {
    float top;
    int firstRow, firstColumn;
  };
  const Case cases[] = {{10.0f, 10, 3}, {10.3f, 11, 4}, {10.7f, 11, 3}};
  uint32_t texture[4 * 32];
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 4; ++c) texture[r * 4 + c] = 0xFF000000u | uint32_t(r);
  for (const Case& c : cases) {
    SetUp();
    const float bottom = c.top + 8.0f;
    const float xy[8] = {Sx(2), Sy(c.top), Sx(18), Sy(bottom), Sx(28), Sy(bottom), Sx(28), Sy(c.top)};
    const float uv[8] = {(c.top + 0.5f) * TEX_SCALE,  0, (bottom + 0.5f) * TEX_SCALE, 0,
                         (bottom + 0.5f) * TEX_SCALE, 0, (c.top + 0.5f) * TEX_SCALE,  0};
    PdDrawPolyNoZ(frame.data(), {4, xy, uv}, {texture, 4, 32});
    EXPECT_EQ(RowCount(c.firstRow - 1), 0) << c.top;
    EXPECT_EQ(At(c.firstColumn - 1, c.firstRow), 0u) << c.top;
    EXPECT_EQ(At(c.firstColumn, c.firstRow), 0xFF000000u | uint32_t(c.firstRow)) << c.top;
    EXPECT_EQ(At(28, c.firstRow), 0xFF000000u | uint32_t(c.firstRow)) << c.top;
    EXPECT_EQ(At(29, c.firstRow), 0u) << c.top;
    EXPECT_GT(RowCount(int(bottom)), 0) << c.top;
    EXPECT_EQ(RowCount(int(bottom) + 1), 0) << c.top;
  }
}

// Counts hits: a saturating add of 1 per drawn pixel, depth always passing.
class CoverageTest : public FillerTest {
 protected:
  void Hit(int n, const float* xy) {
    static const uint32_t one[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    float uv[2 * 8] = {};
    float depth[8];
    for (float& d : depth) d = DepthOf(100.0f);
    PdDrawPolyAdd(frame.data(), {n, xy, uv, nullptr, depth}, {one, 4, 4});
  }
};

TEST_F(CoverageTest, SharedVerticalEdgeBelongsToTheLeftPolygon) {
  float left[8], right[8];
  // Screen x 0..5 and 5..10, i.e. raster columns 16..21 and 21..26.
  Quad(16, 10.5f, 21, 14.5f, left);
  Quad(21, 10.5f, 26, 14.5f, right);
  Hit(4, left);
  EXPECT_EQ(At(16, 12), 0u);  // the left edge is exclusive
  EXPECT_EQ(At(21, 12), 1u);  // screen x = 5.0 is the left polygon's
  Hit(4, right);
  EXPECT_EQ(At(21, 12), 1u);
  EXPECT_EQ(At(22, 12), 1u);
  EXPECT_EQ(At(26, 12), 1u);
  EXPECT_EQ(At(27, 12), 0u);
}

// A shared edge just left of a column: X + 1.0 rounds up to the next
// integer although X stays below it. The column right of X is still the
// right polygon's, so the pair leaves no gap.
TEST_F(CoverageTest, SharedEdgeJustLeftOfAColumnLeavesNoGap) {
  for (const float edge : {-1e-9f, 1.0f - 0x1p-24f, -0x1p-25f}) {
    SetUp();
    ASSERT_EQ(std::floor(edge + 1.0f), std::floor(edge) + 2.0f) << edge;  // the rounding this is about
    float left[8], right[8];
    Quad(10, 10.5f, 0, 14.5f, left);
    Quad(0, 10.5f, 26, 14.5f, right);
    left[4] = left[6] = right[0] = right[2] = edge;
    Hit(4, left);
    Hit(4, right);
    for (int col = 11; col <= 26; ++col) EXPECT_EQ(At(col, 12), 1u) << edge << " column " << col;
    EXPECT_EQ(At(10, 12), 0u);
    EXPECT_EQ(At(27, 12), 0u);
  }
}

float Orientation(const float* t) { return (t[2] - t[0]) * (t[5] - t[1]) - (t[3] - t[1]) * (t[4] - t[0]); }

TEST_F(CoverageTest, TriangleMeshCoversEveryPixelExactlyOnce) {
  UseTarget(128, 96);
  constexpr int NX = 12, NY = 9;
  const float x0 = -45.5f, y0 = -33.5f, cellW = 7.5f, cellH = 7.25f;
  for (int seed = 1; seed <= 40; ++seed) {
    std::fill(frame.begin(), frame.end(), 0u);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> jitter(-2.0f, 2.0f);
    float gx[NY + 1][NX + 1], gy[NY + 1][NX + 1];
    for (int j = 0; j <= NY; ++j) {
      for (int i = 0; i <= NX; ++i) {
        gx[j][i] = x0 + i * cellW + ((i > 0 && i < NX) ? jitter(rng) : 0.0f);
        gy[j][i] = y0 + j * cellH + ((j > 0 && j < NY) ? jitter(rng) : 0.0f);
      }
    }
    for (int j = 0; j < NY; ++j) {
      for (int i = 0; i < NX; ++i) {
        const float a[2] = {gx[j][i], gy[j][i]}, b[2] = {gx[j][i + 1], gy[j][i + 1]};
        const float c[2] = {gx[j + 1][i], gy[j + 1][i]}, d[2] = {gx[j + 1][i + 1], gy[j + 1][i + 1]};
        // Alternate the diagonal; both triangles wound like a front face.
        float t1[6], t2[6];
        if ((i + j) % 2 == 0) {
          const float p[6] = {a[0], a[1], c[0], c[1], d[0], d[1]},
                      q[6] = {a[0], a[1], d[0], d[1], b[0], b[1]};
          std::copy(p, p + 6, t1);
          std::copy(q, q + 6, t2);
        } else {
          const float p[6] = {a[0], a[1], c[0], c[1], b[0], b[1]},
                      q[6] = {b[0], b[1], c[0], c[1], d[0], d[1]};
          std::copy(p, p + 6, t1);
          std::copy(q, q + 6, t2);
        }
        ASSERT_LT(Orientation(t1), 0.0f);
        ASSERT_LT(Orientation(t2), 0.0f);
        Hit(3, t1);
        Hit(3, t2);
      }
    }
    // Covered: screen columns floor(-45.5)+1 .. floor(44.5), rows ceil(-33.5) .. floor(31.75).
    int wrong = 0;
    for (int row = 0; row < height; ++row) {
      for (int col = 0; col < width; ++col) {
        const int sx = col - width / 2, sy = row - height / 2;
        const bool inside = sx >= -45 && sx <= 44 && sy >= -33 && sy <= 31;
        if (At(col, row) != (inside ? 1u : 0u)) {
          if (++wrong < 5)
            ADD_FAILURE() << "seed " << seed << " pixel " << sx << "," << sy << " hit " << At(col, row);
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "seed " << seed;
  }
}

// Two pixels (raster columns 17 and 18 of row 17) under every filler.
class PixelOpTest : public FillerTest {
 public:
  void SetUp() override {
    FillerTest::SetUp();
    Quad(16.5f, 16.5f, 18.5f, 17.5f, xy);
    for (float& d : depth) d = DepthOf(100.0f);
    for (float& l : light) l = DepthOf(50.0f);  // light-depth entry 5242
  }
  void Fill(uint32_t destValue, uint32_t texel) {
    At(17, 17) = At(18, 17) = destValue;
    for (uint32_t& t : texture) t = texel;
  }
  void ExpectTwo(uint32_t expected, const char* what) {
    EXPECT_EQ(At(17, 17), expected) << what;
    EXPECT_EQ(At(18, 17), expected) << what;
    EXPECT_EQ(At(16, 17), 0u) << what;
    EXPECT_EQ(At(19, 17), 0u) << what;
    EXPECT_EQ(Z(17, 17), expectDepth ? 2621 : 0) << what;
  }
  // Texel (row, column) of the 4 x 4 test texture: B = G = 0x40, R tells the texel.
  static uint32_t Tex(int row, int col) { return 0xAB004040u | uint32_t(0x40 + (row * 4 + col) * 4) << 16; }
  // Texture and second-map coordinates that change by one texel per pixel
  // along the row, starting between texel edges: v = 0.6 and v2 = 10.6 on the
  // left edge (x = 16.5), u = 3.25, u2 = 21.3 everywhere.
  void SlopedCoordinates() {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) texture[r * 4 + c] = Tex(r, c);
    for (int k = 0; k < 4; ++k) {
      const bool right = xy[2 * k] > Sx(17.5f);
      uv[2 * k] = 3.25f * TEX_SCALE;
      uv[2 * k + 1] = (right ? 2.6f : 0.6f) * TEX_SCALE;
      uv2[2 * k] = 21.3f * TEX_SCALE;
      uv2[2 * k + 1] = (right ? 12.6f : 10.6f) * TEX_SCALE;
    }
  }
  float xy[8], uv[8] = {}, uv2[8] = {}, depth[4], light[4];
  uint32_t texture[16];
  bool expectDepth = true;
};

TEST_F(PixelOpTest, CopyHalfAndAdd) {
  struct Case {
    const char* what;
    uint32_t frame, texel, expected;
    void (*draw)(PixelOpTest&);
  };
  auto lin = [](PixelOpTest& t) {
    PdDrawPolyLin(t.frame.data(), {4, t.xy, t.uv, nullptr, t.depth}, {t.texture, 4, 4});
  };
  auto half = [](PixelOpTest& t) {
    PdDrawPolyHalf(t.frame.data(), {4, t.xy, t.uv, nullptr, t.depth}, {t.texture, 4, 4});
  };
  auto add = [](PixelOpTest& t) {
    PdDrawPolyAdd(t.frame.data(), {4, t.xy, t.uv, nullptr, t.depth}, {t.texture, 4, 4});
  };
  auto noZ = [](PixelOpTest& t) {
    t.expectDepth = false;
    t.Z(17, 17) = t.Z(18, 17) = 32767;  // nearest possible: NoZ must not look
    PdDrawPolyNoZ(t.frame.data(), {4, t.xy, t.uv}, {t.texture, 4, 4});
    t.Z(17, 17) = t.Z(18, 17) = 0;
  };
  const Case cases[] = {
      {"Lin copies the texel", 0x34FE02FFu, 0x12FF8040u, 0x12FF8040u, lin},
      {"Half: halves added, top byte 0", 0x34FE02FFu, 0x12FF8040u, 0x00FE419Fu, half},
      {"Add saturates per channel, top byte from the texel", 0x55102001u, 0xAB80F010u, 0xAB90FF11u, add},
      {"Add on white stays white", 0xFFFFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, add},
      {"NoZ copies and leaves the z-buffer alone", 0x34FE02FFu, 0x12FF8040u, 0x12FF8040u, noZ},
  };
  for (const Case& c : cases) {
    SetUp();
    expectDepth = true;
    Fill(c.frame, c.texel);
    c.draw(*this);
    ExpectTwo(c.expected, c.what);
  }
}

TEST_F(PixelOpTest, TwoMapOperations) {
  std::vector<uint8_t> bytes(128 * 128);
  std::vector<uint32_t> texels(128 * 128, 0x00901005u);
  struct Case {
    const char* what;
    uint8_t byte;
    uint32_t expected;
    void (*draw)(PixelOpTest&, const uint8_t*, const uint32_t*);
  };
  auto addByte = [](PixelOpTest& t, const uint8_t* b, const uint32_t*) {
    PdDrawPolyTwoMap<TwoMap::ADD_BYTE>(t.frame.data(), {4, t.xy, t.uv, t.uv2, t.depth}, {t.texture, 4, 4},
                                       {b, 128, 128});
  };
  auto subByte = [](PixelOpTest& t, const uint8_t* b, const uint32_t*) {
    PdDrawPolyTwoMap<TwoMap::SUB_BYTE>(t.frame.data(), {4, t.xy, t.uv, t.uv2, t.depth}, {t.texture, 4, 4},
                                       {b, 128, 128});
  };
  auto addMap = [](PixelOpTest& t, const uint8_t*, const uint32_t* m) {
    PdDrawPolyTwoMap<TwoMap::ADD_MAP>(t.frame.data(), {4, t.xy, t.uv, t.uv2, t.depth}, {t.texture, 4, 4},
                                      {m, 128, 128});
  };
  auto subMap = [](PixelOpTest& t, const uint8_t*, const uint32_t* m) {
    PdDrawPolyTwoMap<TwoMap::SUB_MAP>(t.frame.data(), {4, t.xy, t.uv, t.uv2, t.depth}, {t.texture, 4, 4},
                                      {m, 128, 128});
  };
  const Case cases[] = {
      {"AddByte", 0x30, 0xABB0FF40u, addByte}, {"SubByte 255 gives black, A kept", 255, 0xAB000000u, subByte},
      {"SubByte", 0x20, 0xAB60D000u, subByte}, {"AddMap", 0, 0xABFFFF15u, addMap},
      {"SubMap", 0, 0xAB00E00Bu, subMap},
  };
  for (const Case& c : cases) {
    SetUp();
    std::fill(bytes.begin(), bytes.end(), c.byte);
    Fill(0x77777777u, 0xAB80F010u);
    c.draw(*this, bytes.data(), texels.data());
    ExpectTwo(c.expected, c.what);
  }
}

TEST_F(PixelOpTest, ShadowDarkensBehindTheDepthMapElseSubtractsTheMask) {
  std::vector<int16_t> depthMap(256 * 256);
  std::vector<uint8_t> mask(256 * 256);
  struct Case {
    const char* what;
    int16_t mapDepth;
    uint8_t mask;
    uint32_t expected;
  };
  const Case cases[] = {
      {"blocked: minus 102 whatever the mask", 6000, 0x20, 0xAB1A8A00u},
      {"lit, mask 0: plain texel", 5000, 0, 0xAB80F010u},
      {"lit, mask 0x20", 5242, 0x20, 0xAB60D000u},
  };
  for (const Case& c : cases) {
    SetUp();
    std::fill(depthMap.begin(), depthMap.end(), c.mapDepth);
    std::fill(mask.begin(), mask.end(), c.mask);
    Fill(0x77777777u, 0xAB80F010u);
    PdDrawPolyShadow(frame.data(), {4, xy, uv, uv2, depth, light}, {texture, 4, 4},
                     {depthMap.data(), mask.data(), 256, 256});
    ExpectTwo(c.expected, c.what);
  }
}

TEST_F(PixelOpTest, SecondMapIsAddressedAs128Or256WithoutHorizontalPrestep) {
  // The texture is prestepped to the first pixel's x (v = 1.1 and 2.1: columns
  // 1 and 2); the second map starts at the edge value (v2 = 10.6 and 11.6).
  SlopedCoordinates();
  std::vector<uint8_t> bytes(128 * 128);
  for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = uint8_t((k * 7 + (k >> 7) * 3) & 127);
  auto mapAt = [&](int row, int col) { return RepeatByte(bytes[(row << 7) + col]); };
  PdDrawPolyTwoMap<TwoMap::ADD_BYTE>(frame.data(), {4, xy, uv, uv2, depth}, {texture, 4, 4},
                                     {bytes.data(), 128, 128});
  EXPECT_EQ(At(17, 17), AddSatRGB(Tex(3, 1), mapAt(21, 10)));
  EXPECT_EQ(At(18, 17), AddSatRGB(Tex(3, 2), mapAt(21, 11)));

  // A 64-texel row length doubles the column coordinate; the map is still 128 wide.
  SetUp();
  SlopedCoordinates();
  PdDrawPolyTwoMap<TwoMap::ADD_BYTE>(frame.data(), {4, xy, uv, uv2, depth}, {texture, 4, 4},
                                     {bytes.data(), 64, 128});
  EXPECT_EQ(At(17, 17), AddSatRGB(Tex(3, 1), mapAt(21, 21)));
  EXPECT_EQ(At(18, 17), AddSatRGB(Tex(3, 2), mapAt(21, 23)));

  // Shadow: 256 x 256 maps; the light depth starts at the edge (5000) and
  // steps by one per pixel, so only the first pixel lies behind the map's 5001.
  SetUp();
  SlopedCoordinates();
  std::vector<int16_t> depthMap(256 * 256, 5001);
  std::vector<uint8_t> mask(256 * 256);
  for (size_t k = 0; k < mask.size(); ++k) mask[k] = uint8_t((k * 5 + (k >> 8) * 3) & 63);
  for (int k = 0; k < 4; ++k) light[k] = (xy[2 * k] > Sx(17.5f) ? 5002.0f : 5000.0f) * 65536.0f;
  PdDrawPolyShadow(frame.data(), {4, xy, uv, uv2, depth, light}, {texture, 4, 4},
                   {depthMap.data(), mask.data(), 256, 256});
  EXPECT_EQ(At(17, 17), SubSatRGB(Tex(3, 1), RepeatByte(102)));
  EXPECT_EQ(At(18, 17), SubSatRGB(Tex(3, 2), RepeatByte(mask[(21 << 8) + 11])));
}

TEST_F(PixelOpTest, DepthTestDrawsOnTiesAndSkipsBehind) {
  Fill(0x00000000u, 0x00808080u);
  PdDrawPolyHalf(frame.data(), {4, xy, uv, nullptr, depth}, {texture, 4, 4});
  PdDrawPolyHalf(frame.data(), {4, xy, uv, nullptr, depth}, {texture, 4, 4});
  ExpectTwo(0x00606060u, "equal depth blends a second time");

  Z(17, 17) = 2622;  // nearer than the polygon
  Fill(0x00000000u, 0x00123456u);
  At(17, 17) = 5;
  PdDrawPolyLin(frame.data(), {4, xy, uv, nullptr, depth}, {texture, 4, 4});
  EXPECT_EQ(At(17, 17), 5u);
  EXPECT_EQ(At(18, 17), 0x00123456u);

  // A skipped pixel still steps the texture position.
  SetUp();
  SlopedCoordinates();
  Z(17, 17) = 2622;
  PdDrawPolyLin(frame.data(), {4, xy, uv, nullptr, depth}, {texture, 4, 4});
  EXPECT_EQ(At(17, 17), 0u);
  EXPECT_EQ(At(18, 17), Tex(3, 2));
}

TEST_F(PixelOpTest, DepthsNearerThanEightAreNeverVisible) {
  for (float& d : depth) d = DepthOf(6.0f);  // outside 32 bits: the upper half becomes -32768
  Fill(0x11111111u, 0x00FFFFFFu);
  PdDrawPolyLin(frame.data(), {4, xy, uv, nullptr, depth}, {texture, 4, 4});
  EXPECT_EQ(At(17, 17), 0x11111111u);
  EXPECT_EQ(Z(17, 17), 0);
}

// World-face spans over one row with pixels nearer than z = 8, where the
// 16.16 depth leaves its 32-bit range: those take the nearest depth and the
// others keep their own, whichever way the span runs, so a wall seen at a
// grazing angle is not cut open near the eye.
TEST_F(FillerTest, WorldFaceDepthsNearerThanEightAreTheNearest) {
  uint32_t texture[16];
  std::fill(texture, texture + 16, 0xFF123456u);
  const float uv[8] = {};
  float xy[8];
  Quad(7.5f, 16.5f, 27.5f, 17.5f, xy);
  const struct {
    float zLeft, zRight;
  } cases[] = {{6.0f, 40.0f}, {40.0f, 6.0f}, {7.5f, 6.0f}, {6.0f, 6.0f}, {9.0f, 40.0f}};
  for (const auto& k : cases) {
    SetUp();
    const float depth[4] = {1 / k.zLeft, 1 / k.zLeft, 1 / k.zRight, 1 / k.zRight};
    PdDrawPolyNearest(frame.data(), {4, xy, uv, nullptr, depth}, {texture, 4, 4});
    for (int col = 8; col <= 27; ++col) {
      EXPECT_EQ(At(col, 17), 0xFF123456u) << k.zLeft << " to " << k.zRight << " column " << col;
      // 1/z is linear along the row: pixel col sits (col - 7.5) / 20 of the way.
      const double w = 1 / double(k.zLeft) + (1 / double(k.zRight) - 1 / double(k.zLeft)) * (col - 7.5) / 20;
      const double z16 = std::floor(w * 262144.0);
      if (z16 >= 32767.0) {
        EXPECT_EQ(Z(col, 17), 32767) << k.zLeft << " to " << k.zRight << " column " << col;
      } else {
        EXPECT_NEAR(Z(col, 17), z16, 1.0) << k.zLeft << " to " << k.zRight << " column " << col;
      }
    }
    EXPECT_EQ(At(7, 17), 0u);
    EXPECT_EQ(At(28, 17), 0u);
  }
  // The plain perspective filler leaves a polygon nearer than 8 invisible.
  SetUp();
  const float depth[4] = {1 / 6.0f, 1 / 6.0f, 1 / 6.0f, 1 / 6.0f};
  PdDrawPoly(frame.data(), {4, xy, uv, nullptr, depth}, {texture, 4, 4});
  for (int col = 8; col <= 27; ++col) EXPECT_EQ(At(col, 17), 0u) << "column " << col;
}

TEST_F(FillerTest, DepthOnlyFillerWritesTheGivenBuffer) {
  std::vector<int16_t> other(size_t(width) * height, 0);
  float xy[8];
  Quad(16.5f, 16.5f, 18.5f, 17.5f, xy);
  const float depth[4] = {DepthOf(100), DepthOf(100), DepthOf(100), DepthOf(100)};
  other[17 * width + 18] = 3000;
  PdDrawPolyZ(other.data(), {4, xy, nullptr, nullptr, depth});
  EXPECT_EQ(other[17 * width + 17], 2621);
  EXPECT_EQ(other[17 * width + 18], 3000);
  EXPECT_EQ(other[17 * width + 16], 0);
  EXPECT_EQ(Z(17, 17), 0);
  for (uint32_t p : frame) EXPECT_EQ(p, 0u);
}

// Perspective filler over one scanline of len pixels from raster column 8,
// at constant z so that texel column k lands on pixel k.
TEST_F(FillerTest, PerspectiveRunsAndRemainderCoverTheSpan) {
  uint32_t texture[64 * 4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 64; ++c) texture[r * 64 + c] = 0xFF000000u | uint32_t(c);
  const float z = 100.0f;
  for (int len : {1, 2, 15, 16, 17, 23}) {
    SetUp();
    const float left = 7.5f, right = 7.5f + float(len);
    const float xy[8] = {Sx(left),  Sy(16.5f), Sx(left),  Sy(17.5f),
                         Sx(right), Sy(17.5f), Sx(right), Sy(16.5f)};
    const float vl = 0.0f * TEX_SCALE / z, vr = float(len) * TEX_SCALE / z, u = 0.5f * TEX_SCALE / z;
    const float uv[8] = {u, vl, u, vl, u, vr, u, vr};
    const float depth[4] = {1 / z, 1 / z, 1 / z, 1 / z};
    PdDrawPoly(frame.data(), {4, xy, uv, nullptr, depth}, {texture, 64, 4});
    EXPECT_EQ(At(7, 17), 0u) << len;
    for (int k = 0; k < len; ++k) {
      EXPECT_EQ(At(8 + k, 17), 0xFF000000u | uint32_t(k)) << len << " pixel " << k;
      EXPECT_EQ(Z(8 + k, 17), 2621) << len << " pixel " << k;
    }
    EXPECT_EQ(At(8 + len, 17), 0u) << len;
  }
}

TEST_F(FillerTest, PerspectiveFollowsDepthAcrossTheSpan) {
  // Spans from z = 20 to z = 200 over 60 texel columns. The true position is
  // computed at every run end and at the last pixel of the remainder, so the
  // first pixel, the first pixel after a run and the last pixel are exact.
  uint32_t texture[64 * 4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 64; ++c) texture[r * 64 + c] = uint32_t(c + 1);
  const double zl = 20.0, zr = 200.0, vl = 0.0, vr = 60.0;
  for (int len : {15, 17, 21}) {
    SetUp();
    const float left = 7.5f, right = 7.5f + float(len);
    auto trueColumn = [&](int k) {  // pixel k, 0.5 + k from the left edge
      const double t = (0.5 + k) / len;
      const double w = (1 - t) / zl + t / zr;
      const double column = ((1 - t) * vl / zl + t * vr / zr) / w;
      EXPECT_GT(column - std::floor(column), 0.01) << "test geometry too close to a texel edge";
      EXPECT_LT(column - std::floor(column), 0.99) << "test geometry too close to a texel edge";
      return uint32_t(std::floor(column)) + 1;
    };
    const float xy[8] = {Sx(left),  Sy(16.5f), Sx(left),  Sy(17.5f),
                         Sx(right), Sy(17.5f), Sx(right), Sy(16.5f)};
    const float u = 0.5f * TEX_SCALE;
    const float ul = u / float(zl), ur = u / float(zr);
    const float vL = float(vl) * TEX_SCALE / float(zl), vR = float(vr) * TEX_SCALE / float(zr);
    const float uv[8] = {ul, vL, ul, vL, ur, vR, ur, vR};
    const float wl = 1 / float(zl), wr = 1 / float(zr);
    const float depth[4] = {wl, wl, wr, wr};
    PdDrawPoly(frame.data(), {4, xy, uv, nullptr, depth}, {texture, 64, 4});
    EXPECT_EQ(At(8, 17), trueColumn(0)) << len;
    // Depth from 1/z prestepped to the first pixel's x, half a pixel from the edge.
    const double w8 = 1 / zl + (1 / zr - 1 / zl) * 0.5 / len;
    EXPECT_EQ(Z(8, 17), int(std::floor(w8 * 262144.0))) << len;
    if (len > 16) {
      EXPECT_EQ(At(8 + 16, 17), trueColumn(16)) << len;
    }
    EXPECT_EQ(At(8 + len - 1, 17), trueColumn(len - 1)) << len;
    for (int k = 1; k < len; ++k) EXPECT_GE(At(8 + k, 17), At(7 + k, 17)) << len << " pixel " << k;
    EXPECT_GT(Z(8, 17), Z(8 + len - 1, 17));
  }
}

TEST_F(FillerTest, TextureCoordinatesWrapBothWays) {
  // Rows -4..7 and columns -4..7 of the screen over a 4 x 4 texture.
  uint32_t texture[16];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) texture[r * 4 + c] = 0xFF000000u | uint32_t(r << 4 | c);
  float xy[8];
  Quad(16 - 4.5f, 16 - 4.5f, 16 + 7.5f, 16 + 7.5f, xy);
  // u = y + 0.5 and v = x + 0.5 texels at every vertex.
  float uv[8];
  for (int k = 0; k < 4; ++k) {
    uv[2 * k] = (xy[2 * k + 1] + 0.5f) * TEX_SCALE;
    uv[2 * k + 1] = (xy[2 * k] + 0.5f) * TEX_SCALE;
  }
  PdDrawPolyNoZ(frame.data(), {4, xy, uv}, {texture, 4, 4});
  for (int y = -4; y <= 7; ++y) {
    for (int x = -4; x <= 7; ++x) {
      const uint32_t expected = 0xFF000000u | uint32_t((y & 3) << 4 | (x & 3));
      ASSERT_EQ(At(16 + x, 16 + y), expected) << x << "," << y;
    }
  }
}

TEST_F(FillerTest, OtherTextureSizesUseOneBitPerAxis) {
  std::vector<uint32_t> texture(100 * 100);
  for (size_t k = 0; k < texture.size(); ++k) texture[k] = uint32_t(k + 1);
  float xy[8];
  Quad(16.5f, 16.5f, 17.5f, 17.5f, xy);  // pixel (17, 17)
  float uv[8];
  for (int k = 0; k < 4; ++k) {
    uv[2 * k] = 3.25f * TEX_SCALE;      // row 3 -> 1
    uv[2 * k + 1] = 6.25f * TEX_SCALE;  // column 6 -> 0
  }
  PdDrawPolyNoZ(frame.data(), {4, xy, uv}, {texture.data(), 100, 100});
  EXPECT_EQ(At(17, 17), texture[(1 << 1) + 0]);
}

TEST_F(FillerTest, DegeneratePolygonsDrawNothing) {
  uint32_t texture[16];
  for (uint32_t& t : texture) t = 0xFFFFFFFFu;
  const float uv[8] = {};
  const float flat[8] = {-5, 3, 0, 3, 5, 3, 2, 3};
  PdDrawPolyNoZ(frame.data(), {4, flat, uv}, {texture, 4, 4});
  const float two[4] = {-5, -5, 5, 5};
  PdDrawPolyNoZ(frame.data(), {2, two, uv}, {texture, 4, 4});
  for (uint32_t p : frame) ASSERT_EQ(p, 0u);
}

TEST_F(FillerTest, NonConvexChainStaysWithinItsRows) {
  // The left chain climbs back above the scanline reached (vertex 2): that
  // edge is passed over and drawing goes on with the next one.
  uint32_t texture[16];
  for (uint32_t& t : texture) t = 0x00FFFFFFu;
  const float pts[10] = {0, 0, -5, 10, -3, 2, -6, 15, 5, 15};
  float xy[10], uv[10] = {};
  for (int k = 0; k < 5; ++k) {
    xy[2 * k] = Sx(16 + pts[2 * k]);
    xy[2 * k + 1] = Sy(8 + pts[2 * k + 1]);
  }
  PdDrawPolyNoZ(frame.data(), {5, xy, uv}, {texture, 4, 4});
  EXPECT_GT(RowCount(12), 0);
  for (int row = 0; row < height; ++row) {
    if (row < 8 || row > 23) {
      EXPECT_EQ(RowCount(row), 0) << row;
    }
  }
}

TEST_F(FillerTest, PixelsOutsideTheTargetAreNeverWritten) {
  // An unclipped polygon reaching above, below and beside an 8 x 8 target
  // inside a guarded buffer: only the target's own pixels change.
  UseTarget(8, 8);
  std::vector<uint32_t> guarded(64 + 2 * 64, 0);
  uint32_t* target = guarded.data() + 64;
  uint32_t texture[16];
  for (uint32_t& t : texture) t = 0x00FFFFFFu;
  const float xy[8] = {-30, -30, -30, 30, 30, 30, 30, -30};
  const float uv[8] = {};
  PdDrawPolyNoZ(target, {4, xy, uv}, {texture, 4, 4});
  for (int k = 0; k < 64; ++k) EXPECT_EQ(guarded[k], 0u) << k;
  for (int k = 64 * 2; k < 64 * 3; ++k) EXPECT_EQ(guarded[k], 0u) << k;
  for (int k = 0; k < 64; ++k) EXPECT_EQ(target[k], 0x00FFFFFFu) << k;
}

TEST_F(FillerTest, WildCoordinatesCostOnlyTheTargetsOwnRowsAndPixels) {
  // Two billion scanlines, of which the target holds 32: the ones above it
  // are jumped over, and drawing on its rows follows the true edges.
  uint32_t texture[16];
  for (uint32_t& t : texture) t = 0x00FFFFFFu;
  const float tall[6] = {0, -1e9f, -5, 1e9f, 5, 1e9f};
  const float uv[8] = {};
  PdDrawPolyNoZ(frame.data(), {3, tall, uv}, {texture, 4, 4});
  EXPECT_EQ(RowCount(16), 5);  // screen x -2.5 .. 2.5 at y = 0
  EXPECT_EQ(At(14, 16), 0x00FFFFFFu);
  EXPECT_EQ(At(18, 16), 0x00FFFFFFu);

  // A left edge that is not a number starts every scanline two billion pixels
  // before the buffer: the perspective runs there are jumped over too.
  UseTarget(8, 8);
  std::vector<uint32_t> guarded(64 + 2 * 64, 0);
  uint32_t* target = guarded.data() + 64;
  const float broken[6] = {NAN, -4, NAN, 3, 3, 3};
  const float depth[3] = {0.01f, 0.01f, 0.01f};
  PdDrawPoly(target, {3, broken, uv, nullptr, depth}, {texture, 4, 4});
  for (int k = 0; k < 64; ++k) EXPECT_EQ(guarded[k], 0u) << k;
  for (int k = 64 * 2; k < 64 * 3; ++k) EXPECT_EQ(guarded[k], 0u) << k;
}

TEST_F(FillerTest, BadVertexInputEndsTheProgram) {
  uint32_t texture[16] = {};
  float xy[2 * 51] = {}, uv[2 * 51] = {}, depth[51] = {};
  auto drawWith = [&](int n) {
    dup2(2, 1);  // the report goes to standard output; the matcher reads standard error
    PdDrawPoly(frame.data(), {n, xy, uv, nullptr, depth}, {texture, 4, 4});
  };
  EXPECT_EXIT(drawWith(51), testing::ExitedWithCode(1),
              "TRI-Exception: \\[Wrong number of vertexes in PdDrawPoly!\\]");
  for (int k = 0; k < 3; ++k) xy[2 * k + 1] = 20000.0f;
  EXPECT_EXIT(drawWith(3), testing::ExitedWithCode(1),
              "TRI-Exception: \\[strange error in PdDrawPoly, find first\\]");
}

TEST(PixelOps, SaturatingWordFormsMatchThePlainOnes) {
  std::mt19937 rng(7);
  const uint32_t edges[] = {0, 0xFFFFFFFFu, 0x80808080u, 0x7F7F7F7Fu, 0x01010101u, 0xFF00FF00u};
  for (uint32_t a : edges)
    for (uint32_t b : edges) {
      EXPECT_EQ(AddSatRGB(a, b), AddSatRGBPlain(a, b)) << std::hex << a << " " << b;
      EXPECT_EQ(SubSatRGB(a, b), SubSatRGBPlain(a, b)) << std::hex << a << " " << b;
    }
  for (int k = 0; k < 200000; ++k) {
    const uint32_t a = rng(), b = rng();
    ASSERT_EQ(AddSatRGB(a, b), AddSatRGBPlain(a, b)) << std::hex << a << " " << b;
    ASSERT_EQ(SubSatRGB(a, b), SubSatRGBPlain(a, b)) << std::hex << a << " " << b;
  }
}

}  // namespace
