// Golden frames of the real maps, drawn from their player starts at two frame
// sizes, facing the start's angle and the three other quarter turns, tilted
// down so that the floor shows (tests/golden/bsp_frames.txt); and a full turn
// of the newer maps that leaves no pixel undrawn but behind '+' faces.

#include <algorithm>

#include "draw_fixture.h"
#include "golden_frames.h"

namespace {

struct View {
  const char* map;
  int width, height;
  BspLight light = BspLight::ENGINE;
};

// How gtest names the case in test lists (instead of its bytes).
void PrintTo(const View& c, std::ostream* os) { *os << c.map << " " << c.width << "x" << c.height; }

class BspGoldenTest : public DrawFixture, public ::testing::WithParamInterface<View> {};

TEST_P(BspGoldenTest, PlayerStartMatchesItsHash) {
  const View v = GetParam();
  const std::vector<unsigned char> map = Bytes(v.map);
  float eye[3] = {}, yaw = 0.0f;
  ASSERT_TRUE(PlayerStart(map, eye, &yaw));
  SetBspLight(v.light);
  ASSERT_EQ(Load(map), BSP_LOADED);
  StartFrame(v.width, v.height);
  int drawn = 0;
  for (int turn = 0; turn < 4; ++turn) {
    Draw(eye, yaw + static_cast<float>(turn) * 1.5707963f, GOLDEN_PITCH);
    ASSERT_TRUE(seen.empty()) << seen.front();
    drawn += bspWorld.facesDrawn;
    std::string key = v.map;
    key = key.substr(0, key.find('.')) + (v.light == BspLight::QUAKE ? "_quake_" : "_") +
          std::to_string(v.width) + "x" + std::to_string(v.height) + "_turn" + std::to_string(turn);
    ExpectGoldenFrame("bsp_frames.txt", "bsp_golden_", key, frame, v.width, v.height);
  }
  EXPECT_GT(drawn, 0);
}

INSTANTIATE_TEST_SUITE_P(Maps, BspGoldenTest,
                         ::testing::Values(View{"q1_cube.bsp", 320, 240}, View{"q1_cube.bsp", 640, 480},
                                           View{"LQ_greenwood.bsp", 320, 240},
                                           View{"LQ_greenwood.bsp", 640, 480}, View{"LQ_start.bsp", 320, 240},
                                           View{"LQ_start.bsp", 640, 480}, View{"LQ_lqdm4_a6.bsp", 320, 240},
                                           View{"LQ_lqdm4_a6.bsp", 640, 480},
                                           View{"LQ_start.bsp", 320, 240, BspLight::QUAKE},
                                           View{"LQ_start.bsp", 640, 480, BspLight::QUAKE}),
                         [](const auto& info) {
                           std::string name = info.param.map;
                           name = name.substr(name.find('_') + 1);
                           return name.substr(0, name.find('.')) +
                                  (info.param.light == BspLight::QUAKE ? "_quake_" : "_") +
                                  std::to_string(info.param.width);
                         });

class BspFullTurnTest : public DrawFixture, public ::testing::WithParamInterface<const char*> {};

// Every step of a full turn, level and tilted, drawn once as the map viewer
// does and once more with the '+' textures (never drawn) given a stand-in
// texture: the second frame has no pixel left in the background colour, so
// every pixel the first one leaves undrawn lies behind a '+' face.
TEST_P(BspFullTurnTest, LeavesNoPixelUndrawnButBehindPlusFaces) {
  const std::vector<unsigned char> map = Bytes(GetParam());
  float eye[3], yaw;
  ASSERT_TRUE(PlayerStart(map, eye, &yaw));
  ASSERT_EQ(Load(map), BSP_LOADED);
  StartFrame(320, 240);
  std::vector<uint8_t> standIn(16 * 16, 15);
  std::vector<int32_t> plus;
  for (int32_t t = 0; t < bspWorld.textureCount; ++t)
    if (!bspWorld.tex_pos[t].mip[0]) plus.push_back(t);
  constexpr int STEPS = 64;
  constexpr uint32_t BACKGROUND = 0x00FF00FF;
  int64_t behindPlus = 0;
  for (int step = 0; step < STEPS; ++step)
    for (const float pitch : {0.0f, GOLDEN_PITCH}) {
      const float angle = yaw + 6.2831853f * static_cast<float>(step) / STEPS;
      for (const bool drawPlus : {false, true}) {
        for (const int32_t t : plus) {
          TexPos& p = bspWorld.tex_pos[t];
          p.width = p.height = drawPlus ? 16 : 0;
          for (uint8_t*& mip : p.mip) mip = drawPlus ? standIn.data() : nullptr;
        }
        Draw(eye, angle, pitch, BACKGROUND);
        ASSERT_TRUE(seen.empty()) << seen.front();
        const int64_t undrawn = std::count(frame.begin(), frame.end(), BACKGROUND);
        if (drawPlus)
          ASSERT_EQ(undrawn, 0) << "step " << step << ", pitch " << pitch;
        else
          behindPlus += undrawn;
      }
    }
  for (const int32_t t : plus) bspWorld.tex_pos[t] = TexPos{0, 0, {-1, -1, -1, -1}, {}};
  RecordProperty("undrawn_behind_plus_faces", std::to_string(behindPlus));
}

INSTANTIATE_TEST_SUITE_P(Maps, BspFullTurnTest, ::testing::Values("LQ_start.bsp", "LQ_lqdm4_a6.bsp"),
                         [](const auto& info) {
                           return std::string(info.param[3] == 's' ? "start" : "lqdm4");
                         });

}  // namespace
