// The camera-path commands and StartP3D, StopP3D, FeedP3D: what they do to
// the elements and cameras of the universes, and their messages.

#include <cmath>

#include "lib/pkf_writer.h"
#include "script/check.h"
#include "script/p3d_play_commands.h"
#include "script/pkf_commands.h"
#include "script/universe.h"
#include "script_fixture.h"

namespace {

constexpr int W = 64, H = 48;

// A path from (0, 0, 0) to (100, 0, 0) over 10 time units, looking at (0, 0, 500).
PkfOutFile Flight(float endX = 100.0f) {
  PkfOutFile file;
  // Two keys, one at the start and one at endX. The duration is chosen by x being 0, so endX must
  // not be 0 or both keys would fall on time 0.
  for (float x : {0.0f, endX}) {
    file.position.values[0].push_back(x);
    file.position.values[1].push_back(0.0f);
    file.position.values[2].push_back(0.0f);
    file.position.durations.push_back(x == 0.0f ? 0.0f : 10.0f);
  }
  // A single key of duration 0 keeps the target fixed during the whole flight.
  file.target.values[0] = {0.0f};
  file.target.values[1] = {0.0f};
  file.target.values[2] = {500.0f};
  file.target.durations = {0.0f};
  return file;
}

// A triangle with key tracks (x moves by 1 per time unit up to `length`) and a parent (-1: none).
P3dOutObject Moving(float length, int32_t parent = -1) {
  P3dOutObject o = Pd3dFixture::Triangle("white");
  o.keyCount = 2;
  // The upper half is fixed and the lower half holds the parent's index, or 0x4242 for none:
  // parent 0 gives 0x42420000, no parent 0x42424242.
  o.linkWord = 0x42420000u | (parent >= 0 ? static_cast<uint32_t>(parent) : 0x4242u);
  // Stored channel by channel, two keys each: x, y, z, three angles, then durations, 14 values in
  // all. Both x and the last duration end at `length`, which gives the movement of 1 per time
  // unit.
  o.keyArrays = {0, length, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, length};
  return o;
}

class AnimationCommandTest : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    StartScript(W, H);
    PkfRegistryReset();
    RegisterPkfCommands();
    RegisterP3dPlayCommands();
    // The files are only written here; each test loads what it needs, so the error cases can also
    // start with nothing loaded.
    WriteFile("fly.pkf", BuildPkf(Flight()));
    WriteFile("far.pkf", BuildPkf(Flight(300.0f)));
    WriteFlatBmp("white.bmp", 16, 16, 0xFFFFFF);
  }

  // The result of FindUniverse is used as an index unchecked, so the name must be that of an
  // existing universe.
  static Universe& Named(const char* name) { return scriptState.universes[FindUniverse(name)]; }
  // Finds the first path element, or null if the universe has none. The kind is checked before the
  // cast because `data` has no type of its own. The pointer leads to the live element: tests keep
  // it across Steps to watch the time, but look it up again after a command that may remove it.
  static const PkfElement* PathElement(const Universe& u) {
    for (int32_t e = 0; e < u.elementCount; ++e)
      if (u.elements[e].kind == ELEMENT_PKF) return static_cast<const PkfElement*>(u.elements[e].data);
    return nullptr;
  }
  static const P3dElement* SetElement(const Universe& u) {
    for (int32_t e = 0; e < u.elementCount; ++e)
      if (u.elements[e].kind == ELEMENT_P3D) return static_cast<const P3dElement*>(u.elements[e].data);
    return nullptr;
  }
  // Steps without drawing. Tests that read the camera after stepping call DrawOver first, unless a
  // command has already evaluated the path.
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) StepUniverses();
  }
};

TEST_F(AnimationCommandTest, APlayingPathMovesTheCameraAtAFifthOfItsSpeed) {
  Run("LoadPKF(fly.pkf) StartPKF(fly.pkf, 2)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  const PkfElement* element = PathElement(Named("global"));
  ASSERT_NE(element, nullptr);
  // The product is formed in double and then narrowed, so the exact comparison needs this same
  // expression; 2.0f * 0.2f could round differently.
  EXPECT_EQ(element->speed, static_cast<float>(2.0f * 0.2));
  Steps(10);  // time 4: 40 % of the way
  EXPECT_FLOAT_EQ(element->time, 4.0f);
  DrawOver(0);
  // The camera holds the negated position: 40 % of the way to x = 100 is stored as -40.
  EXPECT_NEAR(Named("global").camera[0], -40.0f, 1e-3f);
  EXPECT_EQ(Named("global").camera[3], 0.0f);  // the target is level with the camera
}

TEST_F(AnimationCommandTest, FeedSpeedAndStopActOnTheSelectedUniversesPath) {
  // FeedPKF(5) puts the path at half its length, camera -50. SpeedPKF(10) makes a step 10 * 0.2 =
  // 2 units long, so the one step below reaches time 7.
  Run("LoadPKF(fly.pkf) StartPKF(fly.pkf, 1) FeedPKF(5) SpeedPKF(10)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  EXPECT_FLOAT_EQ(Named("global").camera[0], -50.0f);  // fed: evaluated at once
  Steps(1);                                            // time 7
  Run("StopPKF()");
  ASSERT_TRUE(seen.empty()) << seen.front();
  EXPECT_EQ(PathElement(Named("global")), nullptr);
  // No frame was drawn since the step, so StopPKF itself has to bring the camera to time 7 before
  // the element goes. The draw afterwards shows that nothing moves it any more.
  EXPECT_NEAR(Named("global").camera[0], -70.0f, 1e-3f);  // where the path was
  DrawOver(0);
  EXPECT_NEAR(Named("global").camera[0], -70.0f, 1e-3f);
}

TEST_F(AnimationCommandTest, StartingAnotherPathRestartsTheElement) {
  Run("LoadPKF(fly.pkf) LoadPKF(far.pkf) StartPKF(fly.pkf, 1)");
  // 20 steps of 0.2 leave the first path at time 4, so the zero checked below can only come from
  // the restart.
  Steps(20);
  Run("StartPKF(far.pkf, 1)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  const Universe& global = Named("global");
  EXPECT_EQ(global.elementCount, 1);  // the element is reused
  const PkfElement* element = PathElement(global);
  EXPECT_EQ(element->time, 0.0f);
  EXPECT_EQ(element->pkfIndex, FindPkfSlot("far.pkf"));
  Steps(25);  // time 5: half of far.pkf
  DrawOver(0);
  EXPECT_NEAR(global.camera[0], -150.0f, 1e-3f);
}

TEST_F(AnimationCommandTest, UndrawnUniversesStepTheirPathsToo) {
  // StartPKF acts on the selected universe alone. Selecting global again before stepping shows
  // that the side path runs on while its universe is neither selected nor drawn.
  Run("LoadPKF(fly.pkf) CreateUniverse(side) SelectUniverse(side) StartPKF(fly.pkf, 1) "
      "SelectUniverse(global)");
  Steps(10);
  EXPECT_FLOAT_EQ(PathElement(Named("side"))->time, 2.0f);
  EXPECT_EQ(PathElement(Named("global")), nullptr);
}

TEST_F(AnimationCommandTest, KillingAPlayingPathRemovesItsElementsEverywhere) {
  // Both universes play the same path, and only the side one is fed. KillPKF runs with global
  // selected, so losing the side element shows that the search covers other universes as well.
  Run("LoadPKF(fly.pkf) CreateUniverse(side) StartPKF(fly.pkf, 1) SelectUniverse(side) StartPKF(fly.pkf, 1) "
      "FeedPKF(5) SelectUniverse(global) KillPKF(fly.pkf)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  EXPECT_EQ(FindPkfSlot("fly.pkf"), -1);
  EXPECT_EQ(PathElement(Named("global")), nullptr);
  EXPECT_EQ(PathElement(Named("side")), nullptr);
  EXPECT_FLOAT_EQ(Named("side").camera[0], -50.0f);  // the camera stays where it was
  Steps(3);
  DrawOver(0);
  EXPECT_TRUE(seen.empty());
  Run("LoadPKF(fly.pkf)");  // the name is free again
  EXPECT_TRUE(seen.empty()) << seen.front();
}

TEST_F(AnimationCommandTest, StartP3DEndsWithTheLongestTrackAndKeepsTheFedTime) {
  // Three objects with tracks of 10, none and 25 time units; the last one hangs on object 0. The
  // end time has to be the maximum, 25, not that of the first object or a sum.
  WriteFile("walk.p3d", BuildP3d(FileOf({Moving(10.0f), Triangle("white"), Moving(25.0f, 0)})));
  Run("LoadP3D(walk.p3d) ShowP3D(walk.p3d) FeedP3D(walk.p3d, 3) StartP3D(walk.p3d, 5)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  const P3dElement* element = SetElement(Named("global"));
  EXPECT_EQ(element->endTime, 25.0f);
  EXPECT_EQ(element->playing, 1);
  EXPECT_EQ(element->time, 3.0f);
  EXPECT_EQ(element->speed, static_cast<float>(5.0f * 0.2));
  // Speed 5 gives one time unit per step, so two steps lead from the fed 3 to 5.
  Steps(2);
  EXPECT_FLOAT_EQ(element->time, 5.0f);
  Run("StopP3D(walk.p3d)");
  Steps(2);
  EXPECT_FLOAT_EQ(element->time, 5.0f);
  EXPECT_EQ(element->endTime, 25.0f);  // stopped sets stay at their animated pose
}

// One script with the mistake in it, and the report it has to cause.
struct ErrorCase {
  const char* commands;
  const char* message;
};

// How gtest names the case in test lists (instead of its bytes).
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.commands; }

// Each case is a test of its own with a fresh SetUp, so what one script loads can't hide the
// mistake of the next.
class AnimationCommandErrorTest : public AnimationCommandTest,
                                  public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(AnimationCommandErrorTest, ReportsTheMistake) {
  // Eight bytes with a type the path reader refuses. Check mode below shows its complaint, "bad
  // type! [PDK3]".
  WriteFile("bad.pkf", {'P', 'D', 'K', '3', 1, 0, 0, 0});
  WriteFile("walk.p3d", BuildP3d(FileOf({Moving(10.0f)})));
  P3dOutObject stalled = Moving(10.0f);
  // Three keys need 7 * 3 = 21 values. The last three are the durations 0, 5, 0, so keys 1 and 2
  // share time 5 and leave no span to interpolate over. LoadP3D is expected to refuse the file
  // with its "not found" message.
  stalled.keyCount = 3;
  stalled.keyArrays = {0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0,
                       0, 0, 0, 0, 0, 0, 0, 0, 5, 0};  // key 2 at key 1's time
  WriteFile("stalled.p3d", BuildP3d(FileOf({stalled})));
  // Six copies under different names for the case that loads too many; the same name twice would
  // run into "already loaded" first.
  for (const char* name : {"a", "b", "c", "d", "e", "f"})
    WriteFile(std::string(name) + ".pkf", BuildPkf(Flight()));
  Run(GetParam().commands);
  EXPECT_TRUE(Reported(GetParam().message)) << (seen.empty() ? "no report" : seen.front());
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, AnimationCommandErrorTest,
    ::testing::Values(
        ErrorCase{"LoadPKF(fly.pkf) LoadPKF(fly.pkf)", "PKF already loaded!"},
        ErrorCase{"LoadPKF(a.pkf) LoadPKF(b.pkf) LoadPKF(c.pkf) LoadPKF(d.pkf) LoadPKF(e.pkf) LoadPKF(f.pkf)",
                  "Too many PKF loaded!"},
        ErrorCase{"LoadPKF(bad.pkf)", "error loading 'bad.pkf'!"},
        ErrorCase{"LoadPKF(none.pkf)", "error loading 'none.pkf'!"},
        ErrorCase{"StartPKF(fly.pkf, 1)", "PKF not loaded in StartPKF!"},
        ErrorCase{"StopPKF()", "No PKF playing in universe!"},
        ErrorCase{"LoadPKF(fly.pkf) StartPKF(fly.pkf, 1) CreateUniverse(u) SelectUniverse(u) FeedPKF(3)",
                  "No PKF playing in universe!"},
        ErrorCase{"SpeedPKF(2)", "No PKF playing in universe!"},
        ErrorCase{"KillPKF(fly.pkf)", "PKF not loaded in KillPKF!"},
        ErrorCase{"LoadP3D(stalled.p3d)", "File 'stalled.p3d' not found!"},
        ErrorCase{"StartP3D(walk.p3d, 1)", "pd3d_object 'walk.p3d' to start not found!"},
        ErrorCase{"LoadP3D(walk.p3d) StartP3D(walk.p3d, 1)",
                  "pd3d_object 'walk.p3d' to play not shown in universe!"},
        ErrorCase{"StopP3D(walk.p3d)", "pd3d_object 'walk.p3d' to stop not found!"},
        ErrorCase{"LoadP3D(walk.p3d) StopP3D(walk.p3d)",
                  "pd3d_object 'walk.p3d' to stop not shown in universe!"},
        ErrorCase{"LoadP3D(walk.p3d) ShowP3D(walk.p3d) StopP3D(walk.p3d)",
                  "(StopP3D) pd3d_object 'walk.p3d' not playing!"},
        ErrorCase{"FeedP3D(walk.p3d, 1)", "pd3d_object 'walk.p3d' to feed not found!"},
        ErrorCase{
            "LoadP3D(walk.p3d) ShowP3D(walk.p3d) CreateUniverse(u) SelectUniverse(u) FeedP3D(walk.p3d, 1)",
            "pd3d_object 'walk.p3d' to feed not shown in universe!"}));

}  // namespace

namespace {

TEST_F(AnimationCommandTest, CheckModeReadsTheCameraPathsAScriptNames) {
  WriteFile("bad.pkf", {'P', 'D', 'K', '3', 1, 0, 0, 0});
  std::ofstream("test.scr") << "LoadPKF(fly.pkf)\nLoadPKF(bad.pkf) LoadPKF(gone.pkf) Terminate()\n";
  testing::internal::CaptureStdout();
  const int status = CheckScript("test.scr");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  // The first line is the path reader's own output, which the report for bad.pkf then repeats in
  // brackets. The valid fly.pkf adds nothing, and the missing file is reported although the one
  // before it failed.
  EXPECT_EQ(out,
            "bad type! [PDK3]\n"
            "test.scr:2: LoadPKF(bad.pkf): LoadPKF: 'bad.pkf' is no camera path the show can read (bad type! "
            "[PDK3])!\n"
            "test.scr:2: LoadPKF(gone.pkf): File 'gone.pkf' not found on disk or in the archive!\n");
  EXPECT_EQ(FindPkfSlot("fly.pkf"), -1);  // nothing was loaded
}

}  // namespace
