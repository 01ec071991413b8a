// The bone commands of the script: loading and killing bone sets and
// animations, playing them in universes (posed before each draw, 0.3 time
// units per step at speed 1), and their messages.

#include <cstring>
#include <string>

#include "bone_fixture.h"
#include "script/bon_commands.h"
#include "script/check.h"
#include "script/universe.h"
#include "script_fixture.h"

namespace {

using namespace bone_fixture;

// Drives the bone script commands end to end and checks mesh vertices, universe elements and
// reported messages. SetUp writes a small arm model, its bone set and a sliding animation to disk,
// then Run executes script text against them, and what the commands report is found in seen.
// Stepping the universes advances an animation's time, while DrawOver or FeedAnm moves the
// vertices. The later tests cover kill orders, refused commands, the limit on animations and the
// check mode, which reads a script file and prints its problems.
constexpr int W = 64, H = 48;

// The rest animation with every bone moving +10 along x between times 0 and 10.
AnmOutFile Sliding() {
  // The pair tracks can stay as Rest made them: all bones shift by the same amount, so the lengths
  // and directions between them do not change.
  AnmOutFile file = Rest(Arm());
  for (AnmOutBoneTrack& t : file.boneTracks) {
    // A copy and not a reference, because push_back below may move the keys to new storage.
    AnmOutBoneKey end = t.keys[0];
    end.time = 10;
    end.x += 10;
    t.keys.push_back(end);
  }
  return file;
}

class BoneCommandTest : public ScriptFixture {
 protected:
  // The order matters: LoadBon looks up the object set by name and LoadAnm the bone set, and each
  // reports an error if its owner is not loaded yet.
  static constexpr const char* LOADED =
      "LoadP3D(arm.p3d) ShowP3D(arm.p3d) LoadBon(arm.bon, arm.p3d) LoadAnm(arm.anm, arm.bon) ";

  void SetUp() override {
    ScriptFixture::SetUp();
    StartScript(W, H);
    BoneRegistryReset();
    RegisterBonCommands();
    WriteFlatBmp("white.bmp", 16, 16, 0xFFFFFF);
    WriteFile("arm.p3d", BuildP3d(FileOf({ArmModel()})));
    WriteFile("arm.bon", BuildBon(Arm()));
    WriteFile("arm.anm", BuildAnm(Sliding()));
    // The model has vertices 0 to 4, so index 9 gives a file that is well formed but refused when
    // it is checked against the object set.
    BonOutFile bad = Arm();
    bad.pairs[0].vertices = {9};
    WriteFile("bad.bon", BuildBon(bad));
  }

  // Points into the live mesh, so a test that compares before and after must copy the 15 floats
  // first.
  static float* Vertices() { return MeshAt(p3dRegistry.slots[FindP3dSlot("arm.p3d")].set, 0).vertices; }
  // Reads slot 0, so it holds only while arm.bon is the first bone set loaded after the reset in
  // SetUp.
  static const BoneSet& Bones() { return *boneRegistry.bon[0].bones; }

  static int32_t AnmElements() {
    int32_t n = 0;
    // Testing inUse in the loop condition skips the elements of a universe slot that is not in
    // use.
    for (const Universe& u : scriptState.universes)
      for (int32_t e = 0; u.inUse && e < u.elementCount; ++e) n += u.elements[e].kind == ELEMENT_ANM;
    return n;
  }

  // Returns the first animation element or null if none plays; the data still belongs to the
  // universe, so the pointer must not be kept across a stop or kill.
  static const AnmElement* ElementIn(const Universe& u) {
    for (int32_t e = 0; e < u.elementCount; ++e)
      if (u.elements[e].kind == ELEMENT_ANM) return static_cast<const AnmElement*>(u.elements[e].data);
    return nullptr;
  }

  // Every carried vertex moved by the first bone's shift along x; vertex 4 (in no list) not at all.
  void ExpectShiftedBy(float shift, const float* before) {
    const float* now = Vertices();
    for (int v = 0; v < 4; ++v) EXPECT_NEAR(now[v * 3] - before[v * 3], shift, 1e-3f) << v;
    // Index 12 is the x of vertex 4 (4 * 3). It is compared exactly, since a vertex that no pair
    // carries must not even pick up rounding.
    EXPECT_EQ(now[12], before[12]);
  }
};

TEST_F(BoneCommandTest, APlayingAnimationAdvancesByPointThreeAStepAndPosesBeforeTheDraw) {
  Run(std::string(LOADED) + "StartAnm(arm.anm, 1)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  const std::vector<float> before(Vertices(), Vertices() + 15);
  for (int i = 0; i < 10; ++i) StepUniverses();
  const AnmElement* element = ElementIn(scriptState.universes[0]);
  ASSERT_NE(element, nullptr);
  // Ten steps of 0.3 at speed 1 give 3.0, with a tolerance for the repeated float addition.
  EXPECT_NEAR(element->time, 3.0f, 1e-5f);
  EXPECT_EQ(std::vector<float>(Vertices(), Vertices() + 15), before) << "posed only before a draw";
  DrawOver(0);
  ASSERT_TRUE(seen.empty()) << seen.front();
  // The shoulder's bind x is 0, so its position is the shift itself. The wide bounds around 3
  // leave the interpolation curve open, and the vertices are held to whatever shift the bone
  // really got.
  const float shift = Bones().bones[0].position[0];
  EXPECT_GT(shift, 0.5f);
  EXPECT_LT(shift, 5.0f);
  ExpectShiftedBy(shift, before.data());
}

TEST_F(BoneCommandTest, FeedPosesAtOnceAndStopKeepsThePose) {
  Run(std::string(LOADED) + "StartAnm(arm.anm, 1) FeedAnm(arm.anm, 10)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  // The model's vertices as ArmModel writes them; they are spelled out because the mesh is already
  // posed by the time Run returns.
  const std::vector<float> bind{1, 0, 2, 2, 3, 9, 4, 2, 14, 2, 0, 18, 9, 9, 9};
  ExpectShiftedBy(10, bind.data());
  Run("FeedAnm(arm.anm, 30) StopAnm(arm.anm)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  EXPECT_EQ(AnmElements(), 0);
  ExpectShiftedBy(10, bind.data());  // past the end: the pose at the end time
  // With the element gone, a draw must neither pose again nor put the bind positions back.
  DrawOver(0);
  ExpectShiftedBy(10, bind.data());
}

TEST_F(BoneCommandTest, KillingTheBoneSetOrTheObjectSetRemovesThePlayingElementsEverywhere) {
  // The orders differ in which owner goes first. Later kills must still find their object by name,
  // so losing the object set may not drop the bone set or animation from the registry.
  for (const char* kill : {"KillBon(arm.bon) KillAnm(arm.anm) KillP3D(arm.p3d)",
                           "KillP3D(arm.p3d) KillBon(arm.bon) KillAnm(arm.anm)",
                           "KillP3D(arm.p3d) KillAnm(arm.anm) KillBon(arm.bon)"}) {
    const int32_t used = StackHeapUsedCount();
    // One animation may play once in each universe, so a kill has to search them all and not just
    // the selected one.
    Run(std::string(LOADED) + "CreateUniverse(other) StartAnm(arm.anm, 1) SelectUniverse(other) " +
        "StartAnm(arm.anm, 2) SelectUniverse(global) FeedAnm(arm.anm, 5)");
    ASSERT_TRUE(seen.empty()) << seen.front();
    EXPECT_EQ(AnmElements(), 2);
    Run(std::string("SelectUniverse(global) ") + kill);
    ASSERT_TRUE(seen.empty()) << kill << ": " << seen.front();
    EXPECT_EQ(AnmElements(), 0) << kill;
    // A step and a draw after the kill would run into an element left behind with freed data.
    StepUniverses();
    DrawOver(0);
    EXPECT_TRUE(seen.empty()) << kill;
    for (const OpenObject& o : scriptState.openObjects) {
      if (o.used) {
        EXPECT_STREQ(o.name, "other") << kill;
      }
    }
    EXPECT_EQ(StackHeapUsedCount(), used + 1) << kill << ": only the universe's depth buffer is left";
    // Frees the name, so that the next round can create the universe again.
    Run("KillUniverse(other)");
  }
}

struct ErrorCase {
  const char* commands;
  const char* message;
};

// How gtest names the case in test lists (instead of its bytes).
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.commands; }

class BoneCommandErrorTest : public BoneCommandTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(BoneCommandErrorTest, ReportsTheMistake) {
  Run(GetParam().commands);
  // Looks for the message among the reports; the first report is only printed to explain a
  // failure.
  EXPECT_TRUE(Reported(GetParam().message)) << (seen.empty() ? "no report" : seen.front());
}

// A macro, because the cases below join it to other literals at compile time, which the LOADED
// constant does not allow.
#define LOADED_ "LoadP3D(arm.p3d) LoadBon(arm.bon, arm.p3d) LoadAnm(arm.anm, arm.bon) "

// Names match without regard to case, yet the message repeats the script's spelling, as 'ARM.anm'
// shows. The last two cases show that an animation outlives its bone set but can no longer be
// started.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, BoneCommandErrorTest,
    ::testing::Values(
        ErrorCase{"LoadBon(arm.bon, arm.p3d)", "Add_Bon_object: 'arm.p3d' not found!"},
        ErrorCase{"LoadP3D(arm.p3d) LoadBon(bad.bon, arm.p3d)", "Error loading 'bad.bon'!"},
        ErrorCase{"LoadP3D(arm.p3d) LoadBon(none.bon, arm.p3d)", "Error loading 'none.bon'!"},
        ErrorCase{"LoadAnm(arm.anm, arm.bon)", "Add_Anm_object: Bone 'arm.bon' not found!"},
        ErrorCase{"LoadP3D(arm.p3d) LoadBon(arm.bon, arm.p3d) LoadAnm(none.anm, arm.bon)",
                  "Add_Anm_object: File 'none.anm' not found!"},
        ErrorCase{"KillBon(arm.bon)", "bon_object 'arm.bon' to kill not found!"},
        ErrorCase{"KillAnm(arm.anm)", "anm_object 'arm.anm' to kill not found!"},
        ErrorCase{"StartAnm(arm.anm, 1)", "StartAnm 'arm.anm' not found!"},
        ErrorCase{LOADED_ "StopAnm(arm.anm)", "StopAnm: No ANM playing in universe!"},
        ErrorCase{LOADED_ "FeedAnm(arm.anm, 1)", "FeedAnm: No ANM playing in universe!"},
        ErrorCase{LOADED_ "StartAnm(arm.anm, 1) StartAnm(ARM.anm, 1)",
                  "StartAnm: 'ARM.anm' already playing in universe!"},
        ErrorCase{LOADED_ "KillBon(arm.bon) StartAnm(arm.anm, 1)", "StartAnm: 'arm.anm' has no bone set!"},
        ErrorCase{LOADED_ "KillP3D(arm.p3d) StartAnm(arm.anm, 1)", "StartAnm: 'arm.anm' has no bone set!"}));

TEST_F(BoneCommandTest, ARefusedFileIsNamedWithItsReasonOnStandardError) {
  const std::string loadBad = "LoadP3D(arm.p3d) LoadBon(bad.bon, arm.p3d)";
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  Run(loadBad);
  // Standard output is compared whole, so one extra line fails the test; standard error is only
  // searched.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "- pair 0: vertex 9 out of range (5 skin vertices)!\n");
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "velmora: bad.bon: pair 0: vertex 9 out of range (5 skin vertices)!\n"),
            std::string::npos);
  EXPECT_TRUE(Reported("Error loading 'bad.bon'!"));
}

TEST_F(BoneCommandTest, TheTwentyFirstAnimationIsTooMany) {
  std::string script = "LoadP3D(arm.p3d) LoadBon(arm.bon, arm.p3d) ";
  for (int i = 0; i < 21; ++i) {
    const std::string name = "a" + std::to_string(i) + ".anm";
    WriteFile(name, BuildAnm(Sliding()));
    script += "LoadAnm(" + name + ", arm.bon) ";
  }
  Run(script);
  // Exactly one report means the first twenty loaded silently and only the last was refused.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(Reported("Too many anm_objects!")) << seen.front();
}

TEST_F(BoneCommandTest, CheckModeReadsTheBoneFilesAgainstWhatTheScriptLoadedBefore) {
  AnmOutFile stray = Sliding();
  // Track 2 belongs to the bone Hand; the new name matches no bone in the arm.
  stray.boneTracks[2].name = "Foot";
  WriteFile("stray.anm", BuildAnm(stray));
  struct Case {
    const char* script;
    const char* problem;  // null: none
  };
  // For a refused file the check prints the reader's reason together with the shorter message the
  // running show would give.
  const Case cases[] = {
      {LOADED_ "StartAnm(arm.anm, 1) StopAnm(arm.anm)", nullptr},
      {"LoadBon(arm.bon, arm.p3d)", "Add_Bon_object: 'arm.p3d' not found!"},
      {"LoadP3D(arm.p3d) LoadBon(bad.bon, arm.p3d)",
       "LoadBon: 'bad.bon' is refused by the reader: pair 0: vertex 9 out of range (5 skin vertices)! (the "
       "show "
       "says \"Error loading 'bad.bon'!\")"},
      {"LoadP3D(arm.p3d) LoadAnm(arm.anm, arm.bon)", "Add_Anm_object: Bone 'arm.bon' not found!"},
      {"LoadP3D(arm.p3d) LoadBon(arm.bon, arm.p3d) LoadAnm(stray.anm, arm.bon)",
       "LoadAnm: 'stray.anm' is refused by the reader: bone track 2 'Foot' matches no bone! (the show says "
       "\"Add_Anm_object: File 'stray.anm' not found!\")"},
  };
  for (const Case& c : cases) {
    const std::string script = std::string(c.script) + " Terminate()";
    WriteFile("check.scr", std::vector<unsigned char>(script.begin(), script.end()));
    testing::internal::CaptureStdout();
    const int status = CheckScript("check.scr");
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, c.problem ? 1 : 0) << c.script << "\n" << output;
    if (c.problem) {
      EXPECT_NE(output.find(c.problem), std::string::npos) << output;
    } else {
      // A clean script must print nothing at all, not merely return 0.
      EXPECT_EQ(output, "") << c.script;
    }
  }
}

}  // namespace
