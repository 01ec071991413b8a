// The object-set commands of the script: loading, showing, hiding and
// killing sets, and the P3D element draw.

#include "script/universe.h"
#include "script_fixture.h"

namespace {

// At 64 x 48 Centre reads index 24 * 64 + 32 = 1568, a pixel the triangle of tri.p3d covers.
constexpr int W = 64, H = 48;

class P3dCommandTest : public ScriptFixture {
 protected:
  // The script must be running before the test's commands arrive. The triangle names its texture
  // "white" without an extension, so white.bmp is written beside tri.p3d.
  void SetUp() override {
    ScriptFixture::SetUp();
    StartScript(W, H);
    WriteFlatBmp("white.bmp", 16, 16, 0xFFFFFF);
    WriteFile("tri.p3d", BuildP3d(FileOf({Triangle("white")})));
  }

  // The background 0x111111 differs from the white texture, so the result tells a drawn set from
  // one that is absent.
  uint32_t Centre() {
    DrawOver(0x111111);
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
  // The set is shown in two universes and global is selected again before the kill, so one of its
  // elements lies in a universe that is not the selected one.
  Run("LoadP3D(tri.p3d) CreateUniverse(other) ShowP3D(tri.p3d) SelectUniverse(other) ShowP3D(tri.p3d) "
      "SelectUniverse(global) KillP3D(tri.p3d)");
  EXPECT_TRUE(seen.empty()) << seen.front();
  EXPECT_EQ(FindP3dSlot("tri.p3d"), -1);
  for (const Universe& u : scriptState.universes)
    for (int32_t e = 0; e < u.elementCount; ++e) EXPECT_NE(u.elements[e].kind, ELEMENT_P3D);
  // A step after the kill would reach an element that still pointed to the freed set.
  StepUniverses();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(Centre(), 0x111111u);
}

TEST_F(P3dCommandTest, MissingFileIsAScriptError) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Run("LoadP3D(none.p3d)");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "- file not found!\n");
  EXPECT_NE(err.find("velmora: none.p3d: file not found!\n"), std::string::npos) << err;
  EXPECT_TRUE(Reported("File 'none.p3d' not found!"));
  // A failed load still takes a slot: the entry keeps the name and stays marked as used.
  EXPECT_STREQ(scriptState.openObjects[0].name, "none.p3d");
  EXPECT_EQ(scriptState.openObjects[0].used, 1);
}

struct ErrorCase {
  const char* commands;
  const char* message;
};

// How gtest names the case in test lists (instead of its bytes).
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.commands; }

class P3dCommandErrorTest : public P3dCommandTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(P3dCommandErrorTest, ReportsTheMistake) {
  Run(GetParam().commands);
  // The streamed text checks for an empty list first, as front() on an empty vector is undefined.
  EXPECT_TRUE(Reported(GetParam().message)) << (seen.empty() ? "no report" : seen.front());
}

// Each case gets a fresh fixture, so a lone ShowP3D, HideP3D or KillP3D meets a script that has
// loaded nothing.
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
  // The "already shown" mistake counts per universe: a second ShowP3D is accepted once another
  // universe is selected.
  Run("LoadP3D(tri.p3d) ShowP3D(tri.p3d) CreateUniverse(b) SelectUniverse(b) ShowP3D(tri.p3d)");
  EXPECT_TRUE(seen.empty()) << seen.front();
}

}  // namespace
