// The world-map commands with their messages, the BSP element draw through the
// universe, and the check of LoadBSP.

#include "script/bsp_commands.h"
#include "draw_fixture.h"
#include "lib/camera_writer.h"
#include "lib/read_bytes.h"
#include "pd3d/script_fixture.h"
#include "script/check.h"
#include "script/open_objects.h"
#include "script/universe.h"

namespace {

// An empty result is what SetUp takes as the sign that the test data is absent.
std::vector<unsigned char> TestMap(const std::string& name) {
  std::vector<unsigned char> bytes;
  ReadBytes(std::string(VELMORA_TESTDATA_DIR) + "/bsp/" + name, &bytes);
  return bytes;
}

// Runs the map commands against a fresh world and registry, with the test maps copied under the
// short names that the scripts use.
class BspCommandsTest : public ScriptFixture {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp at once, and GoogleTest still calls TearDown afterwards.
    if (TestMap("palette.lmp").empty()) GTEST_SKIP() << "no test maps";
    ScriptFixture::SetUp();
    // The world and the registry are globals, so what an earlier test left in them has to go
    // before the script starts.
    BspWorldReset();
    BspRegistryReset();
    WriteFile("palette.lmp", TestMap("palette.lmp"));
    WriteFile("cube.bsp", TestMap("q1_cube.bsp"));
    WriteFile("greenwood.bsp", TestMap("LQ_greenwood.bsp"));
    StartScript(320, 240);
    RegisterBspCommands();
  }
  void TearDown() override {
    // A test may end with its map loaded; it is freed before ScriptFixture takes down its own
    // part.
    if (bspWorld.loaded) FreeBsp();
    ScriptFixture::TearDown();
  }
};

// Each row is a whole script and the message it must report. The texts have to match to the
// letter, including the two spaces in the KillBSP one.
TEST_F(BspCommandsTest, Messages) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"ShowBSP()", "ShowBSP: BSP not loaded!"},
      {"HideBSP()", "HideBSP: BSP not loaded!"},
      {"KillBSP()", "KillBSP:  not loaded!"},
      {"LoadBSP(absent.bsp)", "error loading 'absent.bsp'!"},
      {"LoadBSP(cube.bsp) LoadBSP(cube.bsp)", "BSP already loaded!"},
      {"LoadBSP(cube.bsp) ShowBSP() ShowBSP()", "ShowBSP: BSP already shown in universe!"},
      {"LoadBSP(cube.bsp) HideBSP()", "HideBSP: No BSP loaded in universe!"},
      {"SetBSPLight(Quake)", "SetBSPLight: 'Quake' is neither quake nor engine!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    seen.clear();
    // A row that loads a map leaves it loaded. Without this the next row's LoadBSP would meet the
    // old map, and the ShowBSP and HideBSP rows would not start from an empty world.
    if (bspRegistry.loaded) {
      FreeBsp();
      Unregister(bspRegistry.name);
    }
    BspRegistryReset();
    ScriptStateReset();
    // The engine starts anew for each row, so that no universe element is carried over from the
    // row before.
    ASSERT_EQ(ScriptEngineInit(frame, frame), 1);
    Run(c.script);
    EXPECT_TRUE(Reported(c.message)) << (seen.empty() ? "nothing reported" : seen.front());
  }
}

TEST_F(BspCommandsTest, ShownMapDrawsAsFromItsCameraAndKillRemovesIt) {
  const std::vector<unsigned char> map = TestMap("LQ_greenwood.bsp");
  float eye[3] = {}, yaw = 0.0f;
  // Taking the eye from the map's own player start gives a view with faces in it, which the
  // facesDrawn check below needs.
  ASSERT_TRUE(MapPlayerStart(map, eye, &yaw));
  // The universe camera is the view itself: the eye negated, the turn as the view turns.
  const float camera[6] = {-eye[0], -eye[1], -eye[2], -0.4f, yaw, 0.0f};
  WriteFile("start.cam", BuildCamera(camera));
  Run("LoadBSP(greenwood.bsp) ShowBSP() SetCam(start.cam)");
  // GoogleTest evaluates the streamed text only on failure, so front() is not called on an empty
  // list.
  ASSERT_TRUE(seen.empty()) << seen.front();
  DrawOver(0x00FF00FF);
  ASSERT_TRUE(seen.empty()) << seen.front();
  // A copy, because the later draws write to the same frame.
  const std::vector<uint32_t> shown(frame, frame + 320 * 240);
  EXPECT_GT(bspWorld.facesDrawn, 0);

  // The same view drawn directly.
  std::vector<uint32_t> direct(320 * 240, 0x00FF00FF);
  // A depth buffer of its own, all zeros, keeps the depths of the universe's draw from affecting
  // this one.
  std::vector<int16_t> depth(320 * 240, 0);
  raster.target.zBuffer = depth.data();
  // These are the six camera values with their signs turned: the eye for the negated eye, 0.4 for
  // -0.4 and -yaw for yaw. Both images start from the same background colour, so pixels that no
  // face covers compare equal too.
  DrawBsp(direct.data(), eye[0], eye[1], eye[2], 0.4f, -yaw, 0.0f);
  EXPECT_TRUE(shown == direct);

  // Hidden: the universe draws nothing of it; shown again and killed: the element goes too.
  Run("HideBSP()");
  DrawOver(0x00FF00FF);
  // Every pixel still has the background colour, so nothing of the map was drawn.
  for (int i = 0; i < 320 * 240; ++i) ASSERT_EQ(frame[i], 0x00FF00FFu);
  Run("ShowBSP() KillBSP()");
  ASSERT_TRUE(seen.empty()) << seen.front();
  EXPECT_EQ(bspWorld.loaded, 0);
  // KillBSP was given a shown map, so it must take out the universe element as well as the map.
  EXPECT_EQ(FindElement(ELEMENT_BSP), -1);
  DrawOver(0x00FF00FF);
  for (int i = 0; i < 320 * 240; ++i) ASSERT_EQ(frame[i], 0x00FF00FFu);
  // A second map passes through all three commands without a report, which shows that the kill
  // left neither a loaded map nor a shown element behind.
  Run("LoadBSP(cube.bsp) ShowBSP() KillBSP()");
  EXPECT_TRUE(seen.empty()) << seen.front();
}

// SetBSPLight before LoadBSP lights the map it loads; with a map loaded it
// lights that one from the next frame on (its cached surfaces go), and the
// choice holds for the maps loaded after it. engine goes back to the frames of
// a show that never used it.
TEST_F(BspCommandsTest, LightScaleHoldsForTheMapLoadedAndTheNextOnes) {
  const std::vector<unsigned char> map = TestMap("LQ_greenwood.bsp");
  float eye[3] = {}, yaw = 0.0f;
  ASSERT_TRUE(MapPlayerStart(map, eye, &yaw));
  const float camera[6] = {-eye[0], -eye[1], -eye[2], -0.4f, yaw, 0.0f};
  WriteFile("start.cam", BuildCamera(camera));
  // Draws one frame over the background colour, expects no report, and returns a copy that later
  // frames can be compared with.
  const auto drawn = [this] {
    DrawOver(0x00FF00FF);
    EXPECT_TRUE(seen.empty()) << seen.front();
    return std::vector<uint32_t>(frame, frame + 320 * 240);
  };
  Run("LoadBSP(greenwood.bsp) ShowBSP() SetCam(start.cam)");
  // The reference frame, taken before any SetBSPLight command has run.
  const std::vector<uint32_t> engine = drawn();
  Run("SetBSPLight(quake)");
  EXPECT_EQ(bspWorld.light, BspLight::QUAKE);
  const std::vector<uint32_t> quake = drawn();
  // Without this check the comparisons below would also pass if the command had no effect on the
  // picture.
  EXPECT_FALSE(quake == engine);
  Run("SetBSPLight(engine)");
  EXPECT_TRUE(drawn() == engine);
  // The choice is made on a loaded map and must outlive its KillBSP.
  Run("SetBSPLight(quake) KillBSP() LoadBSP(greenwood.bsp) ShowBSP()");
  EXPECT_TRUE(drawn() == quake);
  // Here the choice is made while no map is loaded.
  Run("KillBSP() SetBSPLight(engine) LoadBSP(greenwood.bsp) ShowBSP()");
  EXPECT_TRUE(drawn() == engine);
}

TEST_F(BspCommandsTest, CheckReadsTheMapAndItsPalette) {
  std::vector<unsigned char> damaged = TestMap("q1_cube.bsp");
  // The count of 40 runs past the end of the surfedge lump, and the message expected below quotes
  // it as 0+40.
  damaged[920 + 8] = 40;  // face 0's edge count
  WriteFile("damaged.bsp", damaged);
  std::vector<unsigned char> old = TestMap("q1_cube.bsp");
  // The low byte of the version number: 30 in place of 29.
  old[0] = 30;
  WriteFile("old.bsp", old);
  // One command per line, so the line numbers tell the results apart: 1 and 5 are good, 2, 3, 4
  // and 6 are not. The temporary stream closes at the end of the statement, before CheckScript
  // reads the file.
  std::ofstream("test.scr")
      << "LoadBSP(cube.bsp)\nLoadBSP(damaged.bsp)\nLoadBSP(old.bsp)\nLoadBSP(gone.bsp)\nSetBSPLight(quake)\n"
         "SetBSPLight(dim)\n";
  ::testing::internal::CaptureStdout();
  const int status = CheckScript("test.scr");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  // A good line must not appear in the output at all.
  EXPECT_EQ(out.find("test.scr:1:"), std::string::npos) << out;
  EXPECT_NE(
      out.find("test.scr:2: LoadBSP(damaged.bsp): 'damaged.bsp' cannot be loaded: face 0: surfedges 0+40 "
               "outside the surfedge lump"),
      std::string::npos)
      << out;
  EXPECT_NE(out.find("test.scr:3: LoadBSP(old.bsp): 'old.bsp' is no Quake-1 map of version 29"),
            std::string::npos)
      << out;
  // For the absent file only the line number is checked, not the wording.
  EXPECT_NE(out.find("test.scr:4:"), std::string::npos) << out;
  EXPECT_EQ(out.find("test.scr:5:"), std::string::npos) << out;
  EXPECT_NE(out.find("test.scr:6: SetBSPLight(dim): SetBSPLight: 'dim' is neither quake nor engine!"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("- face 0"), std::string::npos) << "the loader's own lines are left to the check";
  // The check reads maps but must leave none loaded.
  EXPECT_EQ(bspWorld.loaded, 0);

  // Without the palette the map cannot load either.
  std::filesystem::remove("palette.lmp");
  std::ofstream("test.scr") << "LoadBSP(cube.bsp)\n";
  ::testing::internal::CaptureStdout();
  CheckScript("test.scr");
  const std::string without = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(
      without.find("test.scr:1: LoadBSP(cube.bsp): 'cube.bsp' cannot be loaded: Error creating brightmap! "
                   "Pal-file not found.\n"),
      std::string::npos)
      << without;
}

}  // namespace
