// The object-set commands of the script: loading, showing, hiding and
// killing sets, and the P3D element draw.

#include <fstream>

#include "core/fatal.h"
#include "pd3d_fixture.h"
#include "script/p3d_commands.h"
#include "script/script.h"
#include "script/script_state.h"
#include "script/universe.h"

namespace {

constexpr int W = 64, H = 48;
std::vector<std::string>* reports = nullptr;
void RecordReport(const char* message) { reports->emplace_back(message ? message : ""); }

class P3dCommandTest : public Pd3dFixture {
 protected:
  std::vector<std::string> seen;
  FatalExitHandler previous = nullptr;
  uint32_t* frame = nullptr;

  void SetUp() override {
    Pd3dFixture::SetUp();
    StartEngine(W, H);
    reports = &seen;
    previous = SetFatalExitHandler(RecordReport);
    ScriptHooksReset();
    P3dRegistryReset();
    RegisterP3dCommands();
    SetScriptFrameSize(W, H);
    frame = static_cast<uint32_t*>(pmalloc(W * H * 4));
    uint32_t* spare = static_cast<uint32_t*>(pmalloc(W * H * 4));
    ASSERT_EQ(ScriptEngineInit(frame, spare), 1);
    WriteFlatBmp("white.bmp", 16, 16, 0xFFFFFF);
    WriteFile("tri.p3d", BuildP3d(FileOf({Triangle("white")})));
  }
  void TearDown() override {
    SetFatalExitHandler(previous);
    ScriptHooksReset();
    ScriptStateReset();
    reports = nullptr;
    Pd3dFixture::TearDown();
  }

  // Runs the commands as the start-up run does (everything before the first time stamp).
  void Run(const std::string& commands) {
    std::ofstream("test.scr") << commands << "\n";
    ASSERT_EQ(LoadScript("test.scr"), 1);
    for (int i = 0; i < 100 && !RunTo() && !ScriptTerminated(); ++i) {
    }
  }

  bool Reported(const std::string& text) const {
    for (const std::string& r : seen)
      if (r.find("[" + text + "]") != std::string::npos) return true;
    return false;
  }

  uint32_t Centre() {
    for (int i = 0; i < W * H; ++i) frame[i] = 0x111111;
    DrawFrame();
    return frame[(H / 2) * W + W / 2];
  }
};

TEST_F(P3dCommandTest, ShownSetIsDrawnInItsUniverse) {
  Run("LoadP3D(tri.p3d) ShowP3D(tri.p3d)");
  EXPECT_TRUE(seen.empty()) << seen.front();
  EXPECT_EQ(FindP3dSlot("tri.p3d"), 0);
  EXPECT_EQ(Centre(), 0xFFFFFFu);
}

TEST_F(P3dCommandTest, HiddenSetIsNotDrawn) {
  Run("LoadP3D(tri.p3d) ShowP3D(tri.p3d) HideP3D(tri.p3d)");
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(Centre(), 0x111111u);
}

TEST_F(P3dCommandTest, KillingAShownSetRemovesItsElementsFirst) {
  Run("LoadP3D(tri.p3d) CreateUniverse(other) ShowP3D(tri.p3d) SelectUniverse(other) ShowP3D(tri.p3d) "
      "SelectUniverse(global) KillP3D(tri.p3d)");
  EXPECT_TRUE(seen.empty()) << seen.front();
  EXPECT_EQ(FindP3dSlot("tri.p3d"), -1);
  for (const Universe& u : scriptState.universes)
    for (int32_t e = 0; e < u.elementCount; ++e) EXPECT_NE(u.elements[e].kind, ELEMENT_P3D);
  StepUniverses();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(Centre(), 0x111111u);
}

TEST_F(P3dCommandTest, MissingFileIsAScriptError) {
  testing::internal::CaptureStdout();
  Run("LoadP3D(none.p3d)");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "- file not found!\n");
  EXPECT_TRUE(Reported("File 'none.p3d' not found!"));
  EXPECT_STREQ(scriptState.openObjects[0].name, "none.p3d");
  EXPECT_EQ(scriptState.openObjects[0].used, 1);
}

struct ErrorCase {
  const char* commands;
  const char* message;
};

class P3dCommandErrorTest : public P3dCommandTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(P3dCommandErrorTest, ReportsTheMistake) {
  Run(GetParam().commands);
  EXPECT_TRUE(Reported(GetParam().message)) << (seen.empty() ? "no report" : seen.front());
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, P3dCommandErrorTest,
    ::testing::Values(ErrorCase{"LoadP3D(tri.p3d) ShowP3D(tri.p3d) ShowP3D(tri.p3d)",
                                "pd3d_object 'tri.p3d' already shown in universe!"},
                      ErrorCase{"ShowP3D(tri.p3d)", "pd3d_object 'tri.p3d' to show not found!"},
                      ErrorCase{"HideP3D(tri.p3d)", "pd3d_object 'tri.p3d' to hide not found!"},
                      ErrorCase{"LoadP3D(tri.p3d) HideP3D(tri.p3d)",
                                "pd3d_object 'tri.p3d' to hide not shown in universe!"},
                      ErrorCase{"KillP3D(tri.p3d)", "Object 'tri.p3d' to kill not found!"}));

TEST_F(P3dCommandTest, SameSetShownInTwoUniverses) {
  Run("LoadP3D(tri.p3d) ShowP3D(tri.p3d) CreateUniverse(b) SelectUniverse(b) ShowP3D(tri.p3d)");
  EXPECT_TRUE(seen.empty()) << seen.front();
}

}  // namespace
