// The map viewer: how the keys and the mouse move its camera (against the
// world-map draw's own view), and whole runs of velmora --view-map.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "lib/archive_writer.h"
#include "pd3d/matrix.h"
#include "run_program.h"
#include "shell/map_flight.h"
#include "shell/map_viewer.h"

namespace {

namespace fs = std::filesystem;

// Where a world point lands in camera space for the viewer's camera, as the
// world-map draw builds its view.
void CameraSpace(const MapCamera& c, const float* point, float* out) {
  // TransformPoint is handed no matrix: it works with the one BuildViewMatrix has just set, so the
  // two calls stay together and in this order. The eye and the pitch go in negated, the yaw as it
  // is.
  BuildViewMatrix(-c.eye[0], -c.eye[1], -c.eye[2], -c.pitch, c.yaw, 0.0f);
  TransformPoint(out, point);
}

// Half a second pins the speeds: 160 forward is 320 units a second, a rise of 120 is 240 units a
// second and a turn of 1 is 2 radians a second, positive to the left.
TEST(MapFlightTest, KeysMoveAlongTheViewAndTurnIt) {
  const struct {
    const char* what;
    uint32_t held;
    float forward, rise, turn;  // expected after half a second
  } cases[] = {
      {"W", VIDEO_KEY_W, 160, 0, 0},
      {"Up", VIDEO_KEY_UP, 160, 0, 0},
      {"S", VIDEO_KEY_S, -160, 0, 0},
      {"Down", VIDEO_KEY_DOWN, -160, 0, 0},
      {"W and S", VIDEO_KEY_W | VIDEO_KEY_S, 0, 0, 0},
      {"W and Up: not twice as fast", VIDEO_KEY_W | VIDEO_KEY_UP, 160, 0, 0},
      {"A", VIDEO_KEY_A, 0, 0, 1},
      {"Left", VIDEO_KEY_LEFT, 0, 0, 1},
      {"D", VIDEO_KEY_D, 0, 0, -1},
      {"Right", VIDEO_KEY_RIGHT, 0, 0, -1},
      {"PageUp", VIDEO_KEY_PAGE_UP, 0, 120, 0},
      {"PageDown", VIDEO_KEY_PAGE_DOWN, 0, -120, 0},
  };
  for (const auto& c : cases) {
    MapCamera camera{{100, 50, -30}, 0.7f, 0.3f};
    VideoInput input;
    input.held = c.held;
    FlyStep(camera, input, 0.5f);
    EXPECT_NEAR(camera.yaw, 0.7f + c.turn, 1e-5f) << c.what;
    EXPECT_NEAR(camera.eye[1], 50 + c.rise, 1e-3f) << c.what;
    // The move runs straight ahead of the view, level whatever the pitch.
    const MapCamera level{{100, 50, -30}, 0.7f, 0.0f};
    float ahead[3];
    // The camera's new place is seen from where it started, so the result is the move itself: W
    // gives about (0, 0, 160), PageUp (0, 120, 0). The turning keys leave the eye where it was and
    // give zeros.
    CameraSpace(level, camera.eye, ahead);
    EXPECT_NEAR(ahead[0], 0, 1e-3f) << c.what;
    EXPECT_NEAR(ahead[1], c.rise, 1e-3f) << c.what;
    EXPECT_NEAR(ahead[2], c.forward, 1e-3f) << c.what;
  }
}

TEST(MapFlightTest, TurningLeftBringsWhatWasOnTheLeftTowardTheMiddle) {
  MapCamera camera{{0, 0, 0}, -1.0f, 0.0f};
  // Ahead is (-sin yaw, cos yaw) in x and z, and left is (-cos yaw, -sin yaw), so this point is
  // 100 ahead and 20 to the left: about (73.3, 0, 70.9) at yaw -1.
  const float point[3] = {-std::sin(-1.0f) * 100 - std::cos(-1.0f) * 20, 0,
                          std::cos(-1.0f) * 100 - std::sin(-1.0f) * 20};
  float before[3], after[3];
  CameraSpace(camera, point, before);
  ASSERT_LT(before[0], -10.0f) << "the point lies left of the view";
  VideoInput input;
  input.held = VIDEO_KEY_A;
  FlyStep(camera, input, 0.05f);
  CameraSpace(camera, point, after);
  EXPECT_GT(after[0], before[0]);
  // The mouse: to the right turns right, down looks down (the point rises on screen).
  input = VideoInput{};
  // Mouse counts turn by 0.004 radians each, so 50 make 0.2. The zero time step shows that mouse
  // turns don't depend on the time; the 0.1 below is what the key turned before.
  input.mouseDx = 50;
  FlyStep(camera, input, 0.0f);
  EXPECT_NEAR(camera.yaw, -1.0f + 0.1f - 0.2f, 1e-5f);
  input = VideoInput{};
  input.mouseDy = 100;
  FlyStep(camera, input, 0.0f);
  EXPECT_NEAR(camera.pitch, 0.4f, 1e-5f);
  const float ahead[3] = {-std::sin(camera.yaw) * 100, 0, std::cos(camera.yaw) * 100};
  CameraSpace(camera, ahead, after);
  EXPECT_GT(after[1], 10.0f) << "looking down, a level point ahead shows above the middle";
  // 10000 counts would pitch by 40 radians. The limit of 1.5 stays short of straight down, about
  // 1.571, and the same limit holds upward.
  input.mouseDy = 10000;
  FlyStep(camera, input, 0.0f);
  EXPECT_FLOAT_EQ(camera.pitch, 1.5f);
  input.mouseDy = -100000;
  FlyStep(camera, input, 0.0f);
  EXPECT_FLOAT_EQ(camera.pitch, -1.5f);
}

// Each test gets an emptied folder with a map and its palette side by side under maps. Without the
// test data SetUp skips before it touches the folder, and the test's body doesn't run.
class MapViewerRunTest : public ::testing::Test {
 protected:
  fs::path dir;
  static fs::path TestData(const char* name) { return fs::path(VELMORA_TESTDATA_DIR) / "bsp" / name; }
  void SetUp() override {
    if (!fs::exists(TestData("palette.lmp"))) GTEST_SKIP() << "no test maps";
    dir = TestFolder("map_viewer");
    fs::create_directories(dir / "maps");
    fs::copy_file(TestData("LQ_greenwood.bsp"), dir / "maps/greenwood.bsp");
    fs::copy_file(TestData("palette.lmp"), dir / "maps/palette.lmp");
  }
  static std::vector<unsigned char> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(MapViewerRunTest, CaptureWritesAFullTurnFromTheStartWithThePaletteBesideTheMap) {
  const ProgramResult r = RunProgram(dir, "--view-map maps/greenwood.bsp --capture turn --size 320x240");
  ASSERT_EQ(r.status, 0) << r.output;
  int frames = 0;
  for (const auto& entry : fs::directory_iterator(dir / "turn")) frames += entry.path().extension() == ".png";
  EXPECT_EQ(frames, MAP_VIEWER_TURN_FRAMES);
  // A quarter turn on, another view; frames of different views differ.
  const auto first = Bytes(dir / "turn/frame_000001.png");
  // 72 frames to the turn make 5 degrees a frame: frame 19 is 18 frames on, at 90 degrees, and
  // frame 37 is 36 on, at 180.
  EXPECT_NE(first, Bytes(dir / "turn/frame_000019.png"));
  EXPECT_NE(first, Bytes(dir / "turn/frame_000037.png"));
  ASSERT_GT(first.size(), 24u);
  // A PNG has 8 bytes of signature, then the length and type of its first chunk, 4 bytes each, so
  // the width is at bytes 16 to 19, high byte first: 0, 0, 1, 64 is 320.
  EXPECT_EQ((first[16] << 24) | (first[17] << 16) | (first[18] << 8) | first[19], 320);
}

TEST_F(MapViewerRunTest, MapAndPaletteAreReadFromTheArchive) {
  fs::create_directories(dir / "packed");
  std::string error;
  // No loose map or palette is put in this folder, so the run can only succeed with the two
  // entries of data.vm.
  ASSERT_TRUE(WriteArchiveFile(
      (dir / "packed/data.vm").string(),
      {{"cube.bsp", Bytes(TestData("q1_cube.bsp"))}, {"palette.lmp", Bytes(TestData("palette.lmp"))}},
      &error))
      << error;
  const ProgramResult r = RunProgram(dir / "packed", "--view-map cube.bsp --capture turn");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(fs::exists(dir / "packed/turn/frame_000072.png"));
  EXPECT_FALSE(fs::exists(dir / "packed/turn/frame_000073.png"));
}

TEST_F(MapViewerRunTest, AFlightInAWindowEndsAfterItsSeconds) {
  // RunProgram waits without a time limit, so a flight that ignored --seconds would hang here
  // rather than fail.
  const ProgramResult r =
      RunProgram(dir, "--view-map maps/greenwood.bsp --window --size 320x240 --seconds 0.3");
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(MapViewerRunTest, WhatCannotBeShownIsNamedWithTheReason) {
  fs::create_directories(dir / "bare");
  fs::copy_file(TestData("LQ_greenwood.bsp"), dir / "bare/greenwood.bsp");
  std::vector<unsigned char> cut = Bytes(TestData("q1_cube.bsp"));
  cut.resize(60);
  std::ofstream(dir / "maps/cut.bsp", std::ios::binary)
      .write(reinterpret_cast<const char*>(cut.data()), cut.size());
  const struct {
    const char* args;
    int status;
    const char* says;
  } cases[] = {
      {"--view-map maps/absent.bsp --capture out", 1, "absent.bsp: not found"},
      {"--view-map maps/cut.bsp --capture out", 1, "cut.bsp: shorter than a map's header"},
      {"--view-map bare/greenwood.bsp --capture out", 1, "Pal-file not found"},
      {"--view-map bare/greenwood.bsp --capture out", 1, "no palette.lmp beside bare/greenwood.bsp"},
      {"--view-map maps/greenwood.bsp --check", 2,
       "--view-map goes with --capture, --size, --window and --fullscreen only"},
      {"--view-map maps/greenwood.bsp --bench", 2, "--view-map goes with"},
  };
  // Status 1 is a run that failed, 2 a command line that was refused. The cases share one folder,
  // so an out left by one would fail those after it too.
  for (const auto& c : cases) {
    const ProgramResult r = RunProgram(dir, c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    EXPECT_FALSE(fs::exists(dir / "out")) << c.args << ": a run that drew no frame leaves no folder";
  }
}

}  // namespace
