// Key tracks of objects and the transform chain through their parents.

#include <cmath>

#include "pd3d/matrix.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/transform_chain.h"
#include "pd3d_fixture.h"

namespace {

struct Key {
  float x, y, z, a, b, c, duration;
};

// A one-triangle model with tracks and a parent (-1: none).
P3dOutObject Animated(std::initializer_list<Key> keys, int32_t parent) {
  P3dOutObject o = Pd3dFixture::Triangle("t");
  o.keyCount = static_cast<int32_t>(keys.size());
  o.linkWord = 0x42420000u | (parent >= 0 ? static_cast<uint32_t>(parent) : 0x4242u);
  for (int channel = 0; channel < 7; ++channel)
    for (const Key& k : keys) {
      const float values[7] = {k.x, k.y, k.z, k.a, k.b, k.c, k.duration};
      o.keyArrays.push_back(values[channel]);
    }
  return o;
}

class TransformChainTest : public Pd3dFixture {
 protected:
  pd3d_object set{};

  void SetUp() override {
    Pd3dFixture::SetUp();
    StartEngine();
  }
  void TearDown() override {
    FreeSet(&set);
    Pd3dShutdown();
    Pd3dFixture::TearDown();
  }

  void LoadAndPrepare(std::vector<P3dOutObject> objects) {
    ASSERT_EQ(Load(set, FileOf(std::move(objects))), 1);
    for (int32_t i = 0; i < ObjectCount(set); ++i) PrepareObjectTracks(set.objects[i]);
  }

  static std::vector<float> Through(const float* p) {
    std::vector<float> out(3);
    TransformPoint(out.data(), p);
    return out;
  }
};

void ExpectNear(const std::vector<float>& seen, std::initializer_list<float> expected, const char* what) {
  size_t i = 0;
  for (float e : expected) EXPECT_NEAR(seen[i++], e, 1e-3f) << what << " coordinate " << i - 1;
}

TEST_F(TransformChainTest, TracksGiveTheirKeysAtTheKeyTimes) {
  LoadAndPrepare(
      {Animated(
           {{1, 2, 3, 0.1f, 0.2f, 0.3f, 0}, {4, 5, 6, 0.4f, 0.5f, 0.6f, 8}, {7, 8, 9, 0.7f, 0.8f, 0.9f, 2}},
           -1),
       Triangle("t")});
  const SceneObject& o = set.objects[0];
  EXPECT_EQ(o.keyTimes[1], 8.0f);
  EXPECT_EQ(o.keyTimes[2], 10.0f);
  EXPECT_EQ(ObjectEndTime(o), 10.0f);
  float v[6];
  EvalObjectTracks(o, 8.0f, v);
  const float expected[6] = {4, 5, 6, 0.4f, 0.5f, 0.6f};
  for (int c = 0; c < 6; ++c) EXPECT_FLOAT_EQ(v[c], expected[c]) << c;
  EvalObjectTracks(o, 50.0f, v);
  EXPECT_FLOAT_EQ(v[0], 7.0f);  // held at the last key

  // An object without tracks stays where the file put it.
  EXPECT_EQ(ObjectEndTime(set.objects[1]), 0.0f);
  EvalObjectTracks(set.objects[1], 3.0f, v);
  for (float value : v) EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(ParentObject(set, 1), -1);
}

TEST_F(TransformChainTest, AChildsChainAppliesItsParentAfterItself) {
  constexpr float QUARTER = 1.5707963f;
  // The parent moves along x over 10 time units and is turned a quarter about
  // y; the child sits 5 ahead of its parent.
  LoadAndPrepare({Animated({{0, 0, 0, 0, QUARTER, 0, 0}, {20, 0, 0, 0, QUARTER, 0, 10}}, -1),
                  Animated({{0, 0, 5, 0, 0, 0, 0}}, 0)});
  EXPECT_EQ(ParentObject(set, 1), 0);
  const float origin[3] = {0, 0, 0};
  pd3dState.viewMatrix = IdentityMatrix();
  ApplyObjectChain(set, 1, 5.0f);
  // (0, 0, 5) turned a quarter about y is (5, 0, 0); the parent is at x = 10.
  ExpectNear(Through(origin), {15, 0, 0}, "child at t = 5");

  // The camera's matrix stays outermost: a camera moved by (0, 0, 100).
  BuildViewMatrix(0, 0, 100, 0, 0, 0);
  ApplyObjectChain(set, 1, 10.0f);
  ExpectNear(Through(origin), {25, 0, 100}, "child at t = 10 from the camera");
}

TEST_F(TransformChainTest, TheInverseChainMapsBackIntoTheObject) {
  LoadAndPrepare({Animated({{3, -4, 10, 0.3f, 1.1f, -0.4f, 0}, {-6, 2, 30, 1.0f, -0.5f, 0.2f, 10}}, -1),
                  Animated({{0, 5, 0, -0.7f, 0.2f, 0.9f, 0}, {8, 1, -3, 0.1f, 2.0f, 0.0f, 4}}, 0),
                  Animated({{2, 2, 2, 0.5f, 0.5f, 0.5f, 0}}, 1)});
  EXPECT_EQ(RootObject(set, 2), 0);
  EXPECT_EQ(RootObject(set, 0), 0);
  const float local[3] = {1.5f, -2.0f, 7.0f};
  for (float t : {0.0f, 2.5f, 9.0f}) {
    pd3dState.viewMatrix = IdentityMatrix();
    ApplyObjectChain(set, 2, t);
    const std::vector<float> outside = Through(local);
    pd3dState.viewMatrix = IdentityMatrix();
    ApplyInverseObjectChain(set, 2, t);
    const std::vector<float> back = Through(outside.data());
    ExpectNear(back, {local[0], local[1], local[2]}, "round trip");
  }
}

}  // namespace
