// A SUN's world light as the 3D engine hands it on: the light type by the
// SUN's mode, strength x 4 as the radius, strength / 25 (whole) as the factor.

#include <gtest/gtest.h>

#include <vector>

#include "pd3d/world_light.h"

namespace {

struct Call {
  int type;
  float value, x, y, z;
};
std::vector<Call> calls;

void Light1(float radius, float x, float y, float z) { calls.push_back({1, radius, x, y, z}); }
void Light2(float factor, float x, float y, float z) { calls.push_back({2, factor, x, y, z}); }

TEST(WorldLightTest, ModesPickTheLightAndStrengthGivesItsValue) {
  worldLightHook = WorldLightHook{Light1, Light2};
  const float at[3] = {1.5f, -2.0f, 300.0f};
  const struct {
    uint32_t mode, strength;
    int type;
    float value;
  } cases[] = {
      {1, 7, 1, 28.0f},   {1, 0, 1, 0.0f},   {2, 99, 2, 3.0f},  {2, 24, 2, 0.0f},
      {2, 250, 2, 10.0f}, {0, 100, 0, 0.0f}, {3, 100, 0, 0.0f},
  };
  for (const auto& c : cases) {
    calls.clear();
    SetWorldLight(c.mode, c.strength, at);
    if (c.type == 0) {
      EXPECT_TRUE(calls.empty()) << "mode " << c.mode;
      continue;
    }
    ASSERT_EQ(calls.size(), 1u) << "mode " << c.mode;
    EXPECT_EQ(calls[0].type, c.type);
    EXPECT_EQ(calls[0].value, c.value) << "mode " << c.mode << ", strength " << c.strength;
    EXPECT_EQ(calls[0].x, at[0]);
    EXPECT_EQ(calls[0].y, at[1]);
    EXPECT_EQ(calls[0].z, at[2]);
  }
  // Without the world-map module nothing is called.
  worldLightHook = WorldLightHook{};
  calls.clear();
  SetWorldLight(1, 100, at);
  SetWorldLight(2, 100, at);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
