#include "raster/drivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/pixels.h"
#include "raster/clip.h"
#include "raster_fixture.h"

namespace {

TEST(NearClip, OneVertexAtFourPointNineGivesAQuadWithTwoVerticesOnThePlane) {
  // Records x, y, z, u, v.
  const float tri[15] = {0, 0, 4.9f, 1, 2, 10, 0, 10, 3, 4, 0, 10, 10, 5, 6};
  EXPECT_EQ(CountBehind(tri, 3, 5), 1);
  float out[CLIP_FLOATS];
  const int n = ClipNearPlane(tri, 3, 5, out);
  ASSERT_EQ(n, 4);
  int onPlane = 0;
  for (int j = 0; j < n; ++j) onPlane += out[j * 5 + 2] == 5.0f;
  EXPECT_EQ(onPlane, 2);
  // Walk order: the cut of edge 0 -> 1, vertices 1 and 2, the cut of edge 2 -> 0.
  EXPECT_EQ(out[2], 5.0f);
  EXPECT_EQ(out[7], 10.0f);
  EXPECT_EQ(out[12], 10.0f);
  EXPECT_EQ(out[17], 5.0f);
  const float t = (5.0f - 4.9f) / (10.0f - 4.9f);  // from the outside vertex
  EXPECT_EQ(out[0], 0 + (10 - 0) * t);
  EXPECT_EQ(out[3], 1 + (3 - 1) * t);
  EXPECT_EQ(out[16], 0 + (10 - 0) * t);  // y along 2 -> 0
  EXPECT_EQ(out[18], 1 + (5 - 1) * t);
}

TEST(NearClip, PlaneTestUsesTheBitPattern) {
  const float z[] = {5.0f, 4.9999995f, -0.0f, -100.0f, 0.0f, 1e30f};
  const bool behind[] = {false, true, true, true, true, false};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(BehindNearPlane(z[k]), behind[k]) << z[k];
}

TEST(BackFace, PositiveOrNanTripleProductIsCulledZeroIsDrawn) {
  const float front[9] = {-8, 8, 20, -8, -8, 20, 8, -8, 20};
  const float back[9] = {-8, 8, 20, 8, -8, 20, -8, -8, 20};
  const float edgeOn[9] = {0, 0, 10, 0, 1, 20, 0, 5, 30};  // plane through the eye: f = 0
  const float nan[9] = {NAN, 0, 10, 1, 0, 10, 0, 1, 10};
  EXPECT_FALSE(IsBackFace(front, 3));
  EXPECT_TRUE(IsBackFace(back, 3));
  EXPECT_FALSE(IsBackFace(edgeOn, 3));
  EXPECT_TRUE(IsBackFace(nan, 3));
}

TEST(WindowClip, CountsDecideWhichEdgesAreClippedInOrder) {
  ClipWindow w{-161, 159, -120, 119};
  const float leftOnly[6] = {-300, 0, -200, 10, -170, -10};
  WindowCounts c = CountWindow(leftOnly, 3, 2, w);
  EXPECT_TRUE(AllBeyondOneEdge(c, 3));

  const float wide[6] = {-300, 0, 300, 10, 0, -50};  // beyond left and beyond right
  c = CountWindow(wide, 3, 2, w);
  EXPECT_EQ(c.left, 1);
  EXPECT_EQ(c.right, 1);
  EXPECT_FALSE(AllBeyondOneEdge(c, 3));
  float a[CLIP_FLOATS], b[CLIP_FLOATS];
  std::copy(wide, wide + 6, a);
  float* poly = a;
  float* scratch = b;
  const int n = ClipToWindow(&poly, &scratch, 3, 2, c, w, false);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(poly, a);  // two passes: back in the first buffer
  int onLeft = 0, onRight = 0;
  for (int j = 0; j < n; ++j) {
    EXPECT_GE(poly[2 * j], -161.0f);
    EXPECT_LE(poly[2 * j], 159.0f);
    onLeft += poly[2 * j] == -161.0f;
    onRight += poly[2 * j] == 159.0f;
  }
  EXPECT_EQ(onLeft, 2);
  EXPECT_EQ(onRight, 2);

  // The cut is interpolated from the outside vertex towards the inside one
  // (from the inside vertex the float result differs in its last bit).
  const float oneOut[6] = {-300, 0, 0, 1, 0, -1};
  c = CountWindow(oneOut, 3, 2, w);
  std::copy(oneOut, oneOut + 6, a);
  poly = a;
  scratch = b;
  ASSERT_EQ(ClipToWindow(&poly, &scratch, 3, 2, c, w, false), 4);
  const float xo = -300, yo = 0, xi = 0, yEnter = 1, yLeave = -1, left = -161;
  EXPECT_EQ(poly[0], left);
  EXPECT_EQ(poly[1], yo - (yo - yEnter) * (xo - left) / (xo - xi));  // edge 0 -> 1
  EXPECT_EQ(poly[6], left);
  EXPECT_EQ(poly[7], yo - (yo - yLeave) * (xo - left) / (xo - xi));  // edge 2 -> 0
}

class DriverTest : public RasterTargetTest {
 protected:
  void SetUp() override {
    UseTarget(64, 64);
    for (uint32_t& t : texture) t = 0x00804020u;
    std::fill(frame.begin(), frame.end(), BACKGROUND);
  }
  static constexpr uint32_t BACKGROUND = 0x00204080u;
  // Screen (-12.8, -12.8), (-12.8, 12.8), (12.8, 12.8) with F = 32: a front face.
  const float tri[9] = {-8, 8, 20, -8, -8, 20, 8, -8, 20};
  const float pairs[6] = {0, 0, 0, 3, 3, 3};
  uint32_t texture[16];

  uint32_t Inside() { return At(32 - 5, 32 + 5); }
  uint32_t OnBottomEdge() { return At(32, 32 + 12); }
  int Changed() {
    int c = 0;
    for (uint32_t p : frame) c += p != BACKGROUND;
    return c;
  }
};

TEST_F(DriverTest, DispatchFaceChoosesByFlags) {
  struct Case {
    uint32_t flags;
    uint32_t inside, edge;
  };
  const uint32_t half = HalfBlend(0x00804020u, BACKGROUND);
  const uint32_t add = AddSatRGB(0x00804020u, BACKGROUND);
  const uint32_t glow = AddSatRGB(BACKGROUND, 0x808080u) & PIXEL_RGB_MASK;
  const Case cases[] = {
      {0x0, 0x00804020u, 0x00804020u},     // perspective copy
      {0x40, BACKGROUND, BACKGROUND},      // mirror without bit 3: nothing
      {0x48, half, half},                  // 50 % blend
      {0x1000, 0x00804020u, 0x00804020u},  // affine copy
      {0x40000, add, add},                 // saturating add
      {0x2000, BACKGROUND, glow},          // glowing edges only
      {0x8008, BACKGROUND, BACKGROUND},    // hidden
  };
  for (const Case& c : cases) {
    SetUp();
    DispatchFace(frame.data(), 3, tri, pairs, {texture, 4, 4}, c.flags);
    EXPECT_EQ(Inside(), c.inside) << std::hex << c.flags;
    EXPECT_GE(OnBottomEdge() & 0xFF, c.edge & 0xFF) << std::hex << c.flags;
  }
  SetUp();
  DispatchFace(frame.data(), 3, tri, pairs, {texture, 4, 4}, 0x2008);
  EXPECT_EQ(Inside(), half);
  for (int shift = 0; shift < 24; shift += 8) {  // blend, then glow on top
    EXPECT_GE((OnBottomEdge() >> shift) & 255, std::min(255u, ((half >> shift) & 255) + 128));
  }
}

TEST_F(DriverTest, TwoMapAndShadowDriversChooseTheirFillers) {
  // One map read as bytes (0x40 at offset 0) or as texels (R 0x20, G 0x30, B 0x40).
  std::vector<uint32_t> map(128 * 128, 0x10203040u);
  const float pairs2[6] = {};
  for (uint32_t& t : texture) t = 0x00808080u;
  struct Case {
    uint32_t flags, inside;
  };
  const Case cases[] = {
      {0x0, 0x00C0C0C0u},      // byte added
      {0x4000, 0x00404040u},   // byte subtracted
      {0x24000, 0x00404040u},  // bit 14 before bit 17
      {0x20000, 0x00A0B0C0u},  // texel added
      {0x80000, 0x00605040u},  // texel subtracted
  };
  for (const Case& c : cases) {
    SetUp();
    for (uint32_t& t : texture) t = 0x00808080u;
    PolyTwoMap(frame.data(), 3, tri, pairs, pairs2, {texture, 4, 4}, {map.data(), 128, 128}, c.flags);
    EXPECT_EQ(Inside(), c.inside) << std::hex << c.flags;
  }

  // Light depths reach the shadow filler unchanged (16.16, compared in their upper half).
  std::vector<int16_t> depthMap(256 * 256, 5000);
  std::vector<uint8_t> mask(256 * 256, 0);
  for (float lightDepth : {4999.0f, 5000.0f}) {
    SetUp();
    const float light[3] = {lightDepth * 65536, lightDepth * 65536, lightDepth * 65536};
    PolyShadowed(frame.data(), 3, tri, pairs, pairs2, light, {texture, 4, 4},
                 {depthMap.data(), mask.data(), 256, 256});
    EXPECT_EQ(Inside(), lightDepth < 5000 ? 0x001A0000u : 0x00804020u) << lightDepth;
  }
}

TEST_F(DriverTest, PerspectiveDriverWritesFloorOfTwoToTheEighteenOverZ) {
  PolyPersp(frame.data(), 3, tri, pairs, {texture, 4, 4});
  EXPECT_EQ(Z(32 - 5, 32 + 5), 13107);  // 2^18 / 20
  const float back[9] = {-8, 8, 20, 8, -8, 20, -8, -8, 20};
  SetUp();
  PolyPersp(frame.data(), 3, back, pairs, {texture, 4, 4});
  EXPECT_EQ(Changed(), 0);
}

TEST_F(DriverTest, NearClippedTriangleIsDrawnUpToThePlane) {
  // Vertex 1 at z = 4.9: the clipped quad reaches far down the screen.
  const float near[9] = {-8, 8, 20, -8, -8, 4.9f, 8, -8, 20};
  PolyAffine(frame.data(), 3, near, pairs, {texture, 4, 4}, 0x1000);
  EXPECT_EQ(Inside(), 0x00804020u);
  EXPECT_EQ(At(32 - 20, 63), 0x00804020u);  // below the unclipped triangle's reach
  const float allBehind[9] = {-8, 8, 4, -8, -8, 4.9f, 8, -8, -20};
  SetUp();
  PolyAffine(frame.data(), 3, allBehind, pairs, {texture, 4, 4}, 0x1000);
  EXPECT_EQ(Changed(), 0);
}

TEST_F(DriverTest, DepthDriverBiasesUnclippedPolygonsAndReportsTheirVertices) {
  std::vector<int16_t> buffer(64 * 64, 0);
  float xy[6] = {1, 1, 1, 1, 1, 1}, depth[3] = {1, 1, 1};
  PolyDepth(buffer.data(), 3, tri, xy, depth);
  EXPECT_EQ(buffer[(32 + 5) * 64 + 32 - 5], 7281);  // 2^18 / (20 + 16)
  EXPECT_FLOAT_EQ(xy[0], -12.8f);
  EXPECT_FLOAT_EQ(xy[1], -12.8f);
  EXPECT_FLOAT_EQ(xy[5], 12.8f);
  EXPECT_FLOAT_EQ(depth[2], DepthOf(20));

  // Once clipped, no bias: the same depths as the affine driver writes.
  const float near[9] = {-8, 8, 20, -8, -8, 4.9f, 8, -8, 20};
  std::fill(buffer.begin(), buffer.end(), 0);
  PolyDepth(buffer.data(), 3, near, xy, depth);
  for (float v : xy) EXPECT_EQ(v, 0.0f);
  for (float v : depth) EXPECT_EQ(v, 0.0f);
  PolyAffine(frame.data(), 3, near, pairs, {texture, 4, 4}, 0x1000);
  EXPECT_GT(Changed(), 0);
  for (int k = 0; k < 64 * 64; ++k) ASSERT_EQ(buffer[k], zbuf[k]) << k;
}

TEST_F(DriverTest, ScreenDriverClipsToExactlyTheFrame) {
  // Far beyond every edge: each pixel of the frame once, nothing outside it.
  std::vector<uint32_t> padded(64 * 64 + 2 * 64, BACKGROUND);
  const float screen[8] = {-100, -90, -95, 100, 120, 95, 110, -100};
  const float p[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  PolyScreen(padded.data() + 64, 4, screen, p, {texture, 4, 4});
  for (int k = 0; k < 64; ++k) EXPECT_EQ(padded[k], BACKGROUND);
  for (int k = 64; k < 64 * 65; ++k) ASSERT_EQ(padded[k], 0x00804020u) << k - 64;
  for (int k = 64 * 65; k < 64 * 66; ++k) EXPECT_EQ(padded[k], BACKGROUND);
  for (int16_t z : zbuf) EXPECT_EQ(z, 0);

  // Pairs in texels: (1.5, 2.5) shows texel row 1, column 2.
  for (int k = 0; k < 16; ++k) texture[k] = uint32_t(k);
  const float small[6] = {-4, -4, -4, 4, 4, 4};
  const float mid[6] = {1.5f, 2.5f, 1.5f, 2.5f, 1.5f, 2.5f};
  PolyScreen(frame.data(), 3, small, mid, {texture, 4, 4});
  EXPECT_EQ(At(32 - 2, 32 + 2), uint32_t(1 * 4 + 2));
}

TEST_F(DriverTest, WorldFaceSetupReportsVisibilityAndFillClipsTheFace) {
  const float surface[6] = {0, 0, 0, 3, 3, 3};
  // Reaches past the left edge of the frame.
  const float wide[9] = {-40, 8, 20, -40, -8, 20, 8, -8, 20};
  WorldFace face;
  ASSERT_EQ(WorldFaceSetup(3, wide, surface, &face), 1);
  EXPECT_EQ(face.count, 3);
  EXPECT_EQ(face.left, 2);
  WorldFaceFill(face, frame.data(), {texture, 4, 4});
  EXPECT_EQ(At(0, 32 + 10), 0x00804020u);
  EXPECT_EQ(Z(0, 32 + 10), 13107);

  const float behind[9] = {-8, 8, 4, -8, -8, 4, 8, -8, 4};
  EXPECT_EQ(WorldFaceSetup(3, behind, surface, &face), 0);
  const float offLeft[9] = {-80, 8, 20, -80, -8, 20, -60, -8, 20};
  EXPECT_EQ(WorldFaceSetup(3, offLeft, surface, &face), 0);
}

}  // namespace
