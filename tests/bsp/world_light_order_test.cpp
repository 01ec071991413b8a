// A SUN of a shown object set lights the shown world map through the 3D
// engine's world-light hook: in the same frame when the set's element comes
// before the map's, in the next frame when it comes after.

#include "bsp/dynamic_light.h"
#include "draw_fixture.h"
#include "lib/camera_writer.h"
#include "lib/read_bytes.h"
#include "pd3d/script_fixture.h"
#include "pd3d/world_light.h"
#include "script/bsp_commands.h"

namespace {

class WorldLightOrderTest : public ScriptFixture {
 protected:
  float eye[3] = {}, yaw = 0.0f;
  std::vector<uint32_t> unlit, lit;

  static std::vector<unsigned char> TestMap(const std::string& name) {
    std::vector<unsigned char> bytes;
    ReadBytes(std::string(VELMORA_TESTDATA_DIR) + "/bsp/" + name, &bytes);
    return bytes;
  }

  void SetUp() override {
    const std::vector<unsigned char> map = TestMap("LQ_greenwood.bsp");
    if (map.empty()) GTEST_SKIP() << "no test maps";
    ScriptFixture::SetUp();
    BspWorldReset();
    BspRegistryReset();
    worldLightHook = WorldLightHook{};
    WriteFile("palette.lmp", TestMap("palette.lmp"));
    WriteFile("greenwood.bsp", map);
    ASSERT_TRUE(MapPlayerStart(map, eye, &yaw));
    const float camera[6] = {-eye[0], -eye[1], -eye[2], -0.4f, yaw, 0.0f};
    WriteFile("start.cam", BuildCamera(camera));
    P3dOutObject sun;
    sun.kind = KIND_SUN;
    std::copy(eye, eye + 3, sun.vectorA);
    sun.mode = 2;
    sun.strength = 100;
    WriteFile("sun.p3d", BuildP3d(FileOf({sun})));
    StartScript(320, 240);
    RegisterBspCommands();

    // The references: the map alone, and lit by the same light set directly.
    Run("LoadBSP(greenwood.bsp) ShowBSP() SetCam(start.cam)");
    unlit = Frame();
    SetLight2(4.0f, eye[0], eye[1], eye[2]);
    lit = Frame();
    ASSERT_FALSE(lit == unlit);
    Run("KillBSP()");
    ASSERT_TRUE(seen.empty()) << seen.front();
  }
  void TearDown() override {
    if (bspWorld.loaded) FreeBsp();
    worldLightHook = WorldLightHook{};
    ScriptFixture::TearDown();
  }
  std::vector<uint32_t> Frame() {
    DrawOver(0x00FF00FF);
    return std::vector<uint32_t>(frame, frame + width * height);
  }
};

TEST_F(WorldLightOrderTest, ASetShownBeforeTheMapLightsItInTheSameFrame) {
  Run("LoadP3D(sun.p3d) ShowP3D(sun.p3d) LoadBSP(greenwood.bsp) ShowBSP() SetCam(start.cam)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  EXPECT_TRUE(Frame() == lit);
  EXPECT_TRUE(Frame() == lit);
}

TEST_F(WorldLightOrderTest, ASetShownAfterTheMapLightsItInTheNextFrame) {
  Run("LoadBSP(greenwood.bsp) ShowBSP() LoadP3D(sun.p3d) ShowP3D(sun.p3d) SetCam(start.cam)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  EXPECT_TRUE(Frame() == unlit);
  EXPECT_TRUE(Frame() == lit);
  Run("HideP3D(sun.p3d)");
  EXPECT_TRUE(Frame() == lit);  // the light the set armed in its last draw
  EXPECT_TRUE(Frame() == unlit);
}

}  // namespace
