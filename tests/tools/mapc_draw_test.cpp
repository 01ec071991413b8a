// A compiled two-room map drawn by the engine from inside every room and the
// corridor: no exception, no pixel left uncovered in any direction (a gap,
// crack or missing face would show the background), and golden frames of a
// few views (tests/golden/mapc_frames.txt).

#include <cmath>

#include "golden_frames.h"
#include "mapc_fixture.h"
#include "pd3d/matrix.h"
#include "shell/map_viewer.h"
#include "shell/run_program.h"

namespace {

constexpr const char* TWO_ROOMS =
    "room 0 0 256 256 0 128 floor roof wall\n"
    "room 384 0 640 256 0 160 floor roof wall\n"
    "corridor 256 96 384 160 16 96 floor floor wall\n"
    "light 128 128 96 200 150\n"
    "info_player_start 128 128 24 0\n";

struct Spot {
  const char* name;
  float x, y, z;  // file coordinates
  float angle;    // degrees, 0 along +x
};

constexpr Spot SPOTS[] = {
    {"west_room", 96, 128, 64, 0},
    {"east_room", 560, 64, 96, 160},
    {"corridor", 320, 128, 56, 0},
    {"corridor_back", 360, 120, 40, 180},
};

class MapcDrawTest : public MapcFixture {
 protected:
  void DrawSpot(const Spot& s, float turn, float pitch) {
    const float eye[3] = {s.x, s.z, s.y};  // engine coordinates: y up
    Draw(eye, (s.angle + turn) * 3.14159265f / 180.0f - 3.14159265f / 2.0f, pitch, BACKGROUND);
  }
  static constexpr uint32_t BACKGROUND = 0x00FF00FF;
};

TEST_F(MapcDrawTest, EveryDirectionIsCoveredFromInsideEveryRoom) {
  CompileAndLoad(std::string(TEXTURES) + TWO_ROOMS);
  StartFrame(160, 120);
  for (const Spot& s : SPOTS)
    for (float pitch : {0.0f, 1.2f, -1.2f})
      for (float turn : {0.0f, 90.0f, 180.0f, 270.0f}) {
        DrawSpot(s, turn, pitch);
        ASSERT_TRUE(seen.empty()) << seen.front();
        EXPECT_GT(bspWorld.facesDrawn, 0);
        const long uncovered = std::count(frame.begin(), frame.end(), BACKGROUND);
        EXPECT_EQ(uncovered, 0) << s.name << " turned " << turn << " pitch " << pitch;
      }
}

TEST_F(MapcDrawTest, ViewsMatchTheirHashes) {
  CompileAndLoad(std::string(TEXTURES) + TWO_ROOMS);
  StartFrame(320, 240);
  for (const Spot& s : SPOTS) {
    DrawSpot(s, 0.0f, 0.2f);
    ASSERT_TRUE(seen.empty()) << seen.front();
    ExpectGoldenFrame("mapc_frames.txt", "mapc_golden_", s.name, frame, 320, 240);
  }
}

}  // namespace

namespace {

// The demo's level as the build compiled it: loaded and drawn from its start
// with nothing uncovered, and shown by the map viewer.
class DemoMapTest : public MapcFixture {
 protected:
  static std::filesystem::path Demo(const char* name) {
    return std::filesystem::path(VELMORA_BINARY_DIR) / "demo" / name;
  }
};

TEST_F(DemoMapTest, LoadsAndCoversEveryDirectionFromItsStart) {
  std::vector<unsigned char> map, palette;
  ASSERT_TRUE(ReadBytes(Demo("halls.bsp"), &map));
  ASSERT_TRUE(ReadBytes(Demo("palette.lmp"), &palette));
  WriteFile("palette.lmp", palette);
  ASSERT_EQ(Load(map), BSP_LOADED);
  float eye[3], yaw;
  ASSERT_TRUE(PlayerStart(map, eye, &yaw));
  StartFrame(160, 120);
  for (int turn = 0; turn < 8; ++turn) {
    Draw(eye, yaw + static_cast<float>(turn) * 0.785398f, 0.1f, 0x00FF00FF);
    ASSERT_TRUE(seen.empty()) << seen.front();
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0x00FF00FFu), 0) << "turn " << turn;
  }
}

TEST_F(DemoMapTest, TheMapViewerShowsIt) {
  std::filesystem::create_directories("maps");
  std::filesystem::copy_file(Demo("halls.bsp"), "maps/halls.bsp");
  std::filesystem::copy_file(Demo("palette.lmp"), "maps/palette.lmp");
  const ProgramResult r = RunProgram(folder, "--view-map maps/halls.bsp --capture turn --size 320x240");
  ASSERT_EQ(r.status, 0) << r.output;
  int frames = 0;
  for (const auto& entry : std::filesystem::directory_iterator("turn"))
    frames += entry.path().extension() == ".png";
  EXPECT_EQ(frames, MAP_VIEWER_TURN_FRAMES);
}

}  // namespace

namespace {

// An eye 9.6 units from a wall, turned so that the window's left column sees
// it at a grazing angle: there the wall is nearer than z = 8, where depths
// leave their 16.16 range, yet every pixel of the frame is covered.
TEST_F(MapcFixture, AWallSeenAtAGrazingAngleCoversTheLeftColumn) {
  CompileAndLoad(std::string(TEXTURES) +
                 "room 0 0 256 256 0 128 floor roof wall\ninfo_player_start 128 128 24 0\n");
  StartFrame(160, 120);
  const float eye[3] = {128, 40, 9.6f};  // engine coordinates: the south wall is z = 0
  Draw(eye, 2.4f, 0.1f, 0x00FF00FF);
  ASSERT_TRUE(seen.empty()) << seen.front();
  // The left column's rays meet the wall nearer than 8 but beyond the near plane.
  const float wall[3] = {128, 40, 0};
  float camera[3];
  TransformPoint(camera, wall);
  ASSERT_GT(camera[2], 5.0f);
  ASSERT_LT(camera[2], 8.0f);
  ASSERT_LT(camera[0] * 80 / camera[2], -70.0f);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x)
      ASSERT_NE(frame[static_cast<size_t>(y) * 160 + x], 0x00FF00FFu) << "pixel " << x << "," << y;
}

}  // namespace
