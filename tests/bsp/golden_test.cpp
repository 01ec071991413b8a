// Golden frames of the real maps, drawn from their player starts at two frame
// sizes, facing the start's angle and the three other quarter turns, tilted
// down so that the floor shows (tests/golden/bsp_frames.txt).

#include "draw_fixture.h"
#include "golden_frames.h"

namespace {

struct View {
  const char* map;
  int width, height;
};

// How gtest names the case in test lists (instead of its bytes).
void PrintTo(const View& c, std::ostream* os) { *os << c.map << " " << c.width << "x" << c.height; }

class BspGoldenTest : public DrawFixture, public ::testing::WithParamInterface<View> {};

TEST_P(BspGoldenTest, PlayerStartMatchesItsHash) {
  const View v = GetParam();
  const std::vector<unsigned char> map = Bytes(v.map);
  float eye[3] = {}, yaw = 0.0f;
  ASSERT_TRUE(PlayerStart(map, eye, &yaw));
  ASSERT_EQ(Load(map), BSP_LOADED);
  StartFrame(v.width, v.height);
  int drawn = 0;
  for (int turn = 0; turn < 4; ++turn) {
    Draw(eye, yaw + static_cast<float>(turn) * 1.5707963f, GOLDEN_PITCH);
    ASSERT_TRUE(seen.empty()) << seen.front();
    drawn += bspWorld.facesDrawn;
    std::string key = v.map;
    key = key.substr(0, key.find('.')) + "_" + std::to_string(v.width) + "x" + std::to_string(v.height) +
          "_turn" + std::to_string(turn);
    ExpectGoldenFrame("bsp_frames.txt", "bsp_golden_", key, frame, v.width, v.height);
  }
  EXPECT_GT(drawn, 0);
}

INSTANTIATE_TEST_SUITE_P(Maps, BspGoldenTest,
                         ::testing::Values(View{"q1_cube.bsp", 320, 240}, View{"q1_cube.bsp", 640, 480},
                                           View{"LQ_greenwood.bsp", 320, 240},
                                           View{"LQ_greenwood.bsp", 640, 480}, View{"LQ_start.bsp", 320, 240},
                                           View{"LQ_start.bsp", 640, 480}),
                         [](const auto& info) {
                           std::string name = info.param.map;
                           name = name.substr(name.find('_') + 1);
                           return name.substr(0, name.find('.')) + "_" + std::to_string(info.param.width);
                         });

}  // namespace
