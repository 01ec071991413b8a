// The hierarchical draw of a set whose key tracks play: models drawn where
// their chains put them, lights and shadows moved for the frame and put back.

#include "pd3d/matrix.h"
#include "pd3d/transform_chain.h"
#include "pd3d_fixture.h"

namespace {

constexpr int W = 128, H = 96;

// Tracks of two keys: (x0, 0, 0) at time 0 to (x1, 0, 0) at time 10; parent -1 for none.
void Slide(P3dOutObject& o, float x0, float x1, int32_t parent) {
  o.keyCount = 2;
  o.linkWord = 0x42420000u | (parent >= 0 ? static_cast<uint32_t>(parent) : 0x4242u);
  o.keyArrays = {x0, x1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10};
}

void Parent(P3dOutObject& o, int32_t parent) { o.linkWord = 0x42420000u | static_cast<uint32_t>(parent); }

P3dOutObject Kind(int32_t kind, std::initializer_list<float> a, std::initializer_list<float> b = {0, 0, 0}) {
  P3dOutObject o;
  o.kind = kind;
  std::copy(a.begin(), a.end(), o.vectorA);
  std::copy(b.begin(), b.end(), o.vectorB);
  return o;
}

class HierarchicalDrawTest : public Pd3dFixture {
 protected:
  pd3d_object set{};
  std::vector<uint32_t> frame = std::vector<uint32_t>(W * H);
  std::vector<uint16_t> depth = std::vector<uint16_t>(W * H);
  const float camera[6] = {0, 0, 0, 0, 0, 0};

  void SetUp() override {
    Pd3dFixture::SetUp();
    StartEngine(W, H);
    WriteFlatBmp("white.bmp", 16, 16, 0xFFFFFF);
    SetDepthBuffer(depth.data());
  }
  void TearDown() override {
    FreeSet(&set);
    Pd3dShutdown();
    Pd3dFixture::TearDown();
  }

  void Prepare(std::vector<P3dOutObject> objects) {
    ASSERT_EQ(Load(set, FileOf(std::move(objects))), 1);
    for (int32_t i = 0; i < ObjectCount(set); ++i) PrepareObjectTracks(set.objects[i]);
  }
  uint32_t PixelAfterDraw(float time, int column) {
    std::fill(frame.begin(), frame.end(), 0x111111u);
    std::fill(depth.begin(), depth.end(), 0);
    DrawSetAnimated(frame.data(), set, time, camera);
    return frame[static_cast<size_t>(H / 2 * W + column)];
  }
  template <typename T>
  T& Data(int32_t i) {
    return *static_cast<T*>(set.objects[i].data);
  }
};

TEST_F(HierarchicalDrawTest, AChildIsDrawnWhereItsParentsTrackTakesIt) {
  // An empty parent slides 10 units right over 10 time units; the triangle
  // (20 units ahead, 64 pixels per 20 units) rides on it and adds 0 of its own.
  P3dOutObject parent;
  Slide(parent, 0, 10, -1);
  P3dOutObject child = Triangle("white");
  Slide(child, 0, 0, 0);
  Prepare({parent, child});
  const int centre = W / 2, moved = W / 2 + 32;  // the triangle's middle row spans 5..15 units at time 10
  EXPECT_EQ(PixelAfterDraw(0.0f, centre), 0xFFFFFFu);
  EXPECT_EQ(PixelAfterDraw(0.0f, moved), 0x111111u);
  EXPECT_EQ(PixelAfterDraw(10.0f, centre), 0x111111u);
  EXPECT_EQ(PixelAfterDraw(10.0f, moved), 0xFFFFFFu);
  EXPECT_EQ(PixelAfterDraw(25.0f, moved), 0xFFFFFFu);  // held at the last key
  // The model's own vertices stay in object space.
  EXPECT_EQ(MeshAt(set, 1).vertices[0], -10.0f);
}

TEST_F(HierarchicalDrawTest, LightsAndShadowsMoveForTheFrameAndComeBack) {
  P3dOutObject mover;
  Slide(mover, 0, 10, -1);
  P3dOutObject shadow = Kind(KIND_SHADOW, {1, 2, 3});
  shadow.target = 2;
  Parent(shadow, 0);
  P3dOutObject resting = Triangle("white");
  P3dOutObject link = Kind(KIND_SHADOW_LINK, {0, 0, 0});
  link.target = 2;
  link.link = 1;
  P3dOutObject sun = Kind(KIND_SUN, {5, 0, 0});
  Parent(sun, 0);
  P3dOutObject zshadow = Kind(KIND_ZSHADOW, {0, 1, 0}, {0.1f, 0.2f, 0.3f});
  Parent(zshadow, 0);
  Prepare({mover, shadow, resting, link, sun, zshadow});
  PixelAfterDraw(10.0f, 0);

  // The shadow's camera-space copy went through its chain (the mover's 10 units).
  const ShadowData& s = Data<ShadowData>(1);
  EXPECT_FLOAT_EQ(s.cameraPosition[0], 11.0f);
  EXPECT_FLOAT_EQ(s.cameraPosition[1], 2.0f);
  // The link took the light's resting place through the light's chain into
  // the resting model's space.
  const ShadowLinkData& l = Data<ShadowLinkData>(3);
  EXPECT_FLOAT_EQ(l.position[0], 11.0f);
  EXPECT_FLOAT_EQ(l.position[2], 3.0f);
  // What the draw moved is back where the file put it.
  EXPECT_EQ(s.position[0], 1.0f);
  EXPECT_EQ(Data<SunData>(4).position[0], 5.0f);
  const ZShadowData& z = Data<ZShadowData>(5);
  EXPECT_EQ(z.translation[0], 0.0f);
  EXPECT_EQ(z.translation[1], 1.0f);
  EXPECT_EQ(z.angles[2], 0.3f);
}

}  // namespace
