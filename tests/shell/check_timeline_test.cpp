// The check run by the program on scripts that use the bundled show's files:
// each name used where the timeline has not made it, or has let it go, is
// reported at its line; what one path through the script provides passes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

class CheckTimelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    demo = fs::path(VELMORA_BINARY_DIR) / "demo";
    ASSERT_TRUE(fs::exists(demo / "test.scr")) << "the show's files are built with the project";
    dir = TestFolder("check_timeline");
    for (const auto& entry : fs::directory_iterator(demo))
      if (entry.is_regular_file() && entry.path().extension() != ".scr")
        fs::copy_file(entry.path(), dir / entry.path().filename());
  }

  // The check's standard output for the script followed by Terminate().
  std::string Check(const std::string& script, int* status) {
    std::ofstream(dir / "test.scr") << script << "\nTerminate()\n";
    std::string out;
    *status = RunProgramSplit(dir, "--check", &out).status;
    return out;
  }

  fs::path demo, dir;
};

TEST_F(CheckTimelineTest, NamesUsedWhereTheTimelineHasNotMadeThemOrLetThemGo) {
  const std::string NOT_YET = " runs before this point of the timeline)\n";
  const std::string GONE = " ran, but it is gone again at this point of the timeline)\n";
  const struct {
    const char* script;
    std::string output;  // empty: passes
  } cases[] = {
      {"ShowP3D(knot.p3d) LoadP3D(knot.p3d)",
       "ShowP3D(knot.p3d): pd3d_object 'knot.p3d' to show not found! (no LoadP3D(knot.p3d)" + NOT_YET},
      {"LoadP3D(knot.p3d) KillP3D(knot.p3d) StartP3D(knot.p3d, 1)",
       "StartP3D(knot.p3d, 1): pd3d_object 'knot.p3d' to start not found! (LoadP3D(knot.p3d)" + GONE},
      {"LoadP3D(knot.p3d) FeedP3D(knot.p3d, 1)",
       "FeedP3D(knot.p3d, 1): pd3d_object 'knot.p3d' to feed not shown in universe! (no ShowP3D(knot.p3d) "
       "runs "
       "in universe 'global' before this point of the timeline)\n"},
      {"KillP3D(gems.p3d)",
       "KillP3D(gems.p3d): Object 'gems.p3d' to kill not found! (no LoadP3D(gems.p3d)" + NOT_YET},
      // A Goto jumps over the load; the labels are followed as the show follows them.
      {"Goto(show) LoadP3D(tv.p3d) [show] ShowP3D(tv.p3d) HideP3D(tv.p3d)",
       "ShowP3D(tv.p3d): pd3d_object 'tv.p3d' to show not found! (no LoadP3D(tv.p3d)" + NOT_YET +
           "test.scr:1: HideP3D(tv.p3d): pd3d_object 'tv.p3d' to hide not found! (no LoadP3D(tv.p3d)" +
           NOT_YET},
      {"Goto(load) [show] ShowP3D(knot.p3d) 1 HideP3D(knot.p3d) KillP3D(knot.p3d) Terminate()\n"
       "[load] LoadP3D(knot.p3d) Goto(show)",
       ""},
      // A marker's jump may come at any time after SyncMidi: the set may be loaded then.
      {"SyncMidi(1, late) LoadP3D(knot.p3d) 10 KillP3D(knot.p3d) Terminate()\n[late] ShowP3D(knot.p3d) "
       "HideP3D(knot.p3d)",
       ""},
      {"SelectUniverse(tubes)",
       "SelectUniverse(tubes): Universe 'tubes' not found in SelectUniverse! (no CreateUniverse(tubes)" +
           NOT_YET},
      {"FxOn(render, gems)",
       "FxOn(render, gems): Universe not found in FX 'render' (no CreateUniverse(gems)" + NOT_YET},
      {"CreateUniverse(a) CreateUniverse(b) CopyUniverse(a, b) SelectUniverse(a) SelectUniverse(b)",
       "SelectUniverse(b): Universe 'b' not found in SelectUniverse! (CreateUniverse(b)" + GONE},
      // xfade looks its universe up when it draws: one made after FxOn is in time.
      {"FxOn(xfade, later, 0, 100, 1) CreateUniverse(later) FxOff(xfade) FxOn(xfade, never, 0, 100, 1) "
       "FxOff(xfade)",
       "FxOn(xfade, never, 0, 100, 1): Universe 'never' to draw not found! (no CreateUniverse(never)" +
           NOT_YET},
      {"FxOn(clear) CreateUniverse(a) SelectUniverse(a) FxOff(clear) SelectUniverse(global) FxOff(clear)",
       "FxOff(clear): Fx not on in universe! (no FxOn(clear, ...) runs in universe 'a' before this point of "
       "the "
       "timeline)\n"},
      {"FxInit(tfade, wipe.bmp) FxKill(tfade) FxOn(tfade, global, 0, 100, 1)",
       "FxOn(tfade, global, 0, 100, 1): FxOn: FX 'tfade' not initialized! (FxInit(tfade, ...)" + GONE},
      {"StartPKF(orbit.pfk, 1)",
       "StartPKF(orbit.pfk, 1): PKF not loaded in StartPKF! (no LoadPKF(orbit.pfk)" + NOT_YET},
      {"LoadPKF(orbit_flight.pkf) StartPKF(orbit_flight.pkf, 1) KillPKF(orbit_flight.pkf) SpeedPKF(2)",
       "SpeedPKF(2): No PKF playing in universe! (StartPKF(PATH, SPEED) ran in universe 'global', but it is "
       "gone "
       "again at this point of the timeline)\n"},
      {"StartAnm(tube.ann, 1)",
       "StartAnm(tube.ann, 1): StartAnm 'tube.ann' not found! (no LoadAnm(tube.ann, BONES)" + NOT_YET},
      {"LoadP3D(tentacle.p3d) LoadBon(tentacle.bon, tentacle.p3d) KillBon(tentacle.bon) "
       "LoadAnm(tentacle.anm, tentacle.bon)",
       "LoadAnm(tentacle.anm, tentacle.bon): Add_Anm_object: Bone 'tentacle.bon' not found! "
       "(LoadBon(tentacle.bon, SET)" +
           GONE},
      // The textures an effect names are those of the sets loaded at that point.
      {"LoadP3D(tv.p3d) FxOn(rendertexture, global, screen) FxOff(rendertexture) FxOn(texture, flowwater, "
       "skin)",
       "FxOn(texture, flowwater, skin): Texture 'skin' not found in FX 'texture'! (no LoadP3D of a set "
       "holding "
       "'skin'" +
           NOT_YET},
      {"LoadP3D(knot.p3d) FxOn(explode, tv.p3d)",
       "FxOn(explode, tv.p3d): P3d 'tv.p3d' not loaded in FX 'explode'! (no LoadP3D(tv.p3d)" + NOT_YET},
      {"LoadP3D(knot.p3d) ShowP3D(knot.p3d) StopP3D(knot.p3d) HideP3D(knot.p3d) KillP3D(knot.p3d)",
       "StopP3D(knot.p3d): (StopP3D) pd3d_object 'knot.p3d' not playing! (no StartP3D(knot.p3d, SPEED) runs "
       "in universe 'global' before this point of the timeline)\n"},
      // Shown again, the set's element is a new one and starts stopped.
      {"LoadP3D(knot.p3d) ShowP3D(knot.p3d) StartP3D(knot.p3d, 1) HideP3D(knot.p3d) ShowP3D(knot.p3d) "
       "StopP3D(knot.p3d) HideP3D(knot.p3d) KillP3D(knot.p3d)",
       "StopP3D(knot.p3d): (StopP3D) pd3d_object 'knot.p3d' not playing! (StartP3D(knot.p3d, SPEED) ran in "
       "universe 'global', but it is gone again at this point of the timeline)\n"},
      {"LoadP3D(knot.p3d) ShowP3D(knot.p3d) StartP3D(knot.p3d, 1) 1 StopP3D(knot.p3d) HideP3D(knot.p3d) "
       "KillP3D(knot.p3d)",
       ""},
      {"ShowBSP() LoadBSP(halls.bsp)", "ShowBSP(): ShowBSP: BSP not loaded! (no LoadBSP(FILE)" + NOT_YET},
      {"LoadIns(music.ins) StartMidi() LoadMidi(music.mid)",
       "StartMidi(): StartMidi: No midi file loaded! (no LoadMidi(FILE)" + NOT_YET},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    int status = 0;
    const std::string out = Check(c.script, &status);
    EXPECT_EQ(out, c.output.empty() ? "" : "test.scr:1: " + c.output);
    EXPECT_EQ(status, c.output.empty() ? 0 : 1);
  }
}

// Removed elements keep their slots: the 101st insertion in one pass fails,
// one a loop makes on its second pass is not counted (that pass may never come).
TEST_F(CheckTimelineTest, ElementInsertionsPastTheHundredthOfOnePass) {
  std::string pairs;
  for (int i = 0; i < 50; ++i) pairs += "ShowP3D(knot.p3d) HideP3D(knot.p3d)\n";
  int status = 0;
  EXPECT_EQ(Check("LoadP3D(knot.p3d)\n" + pairs + pairs + "ShowP3D(knot.p3d)", &status),
            "test.scr:102: ShowP3D(knot.p3d): Too many elements in universe! (every way here has put 100 "
            "elements into 'global' since it was made, and removed ones keep their slots)\n");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(
      Check("LoadP3D(knot.p3d) CreateUniverse(a) SelectUniverse(a) [again]\n" + pairs +
                "1 SelectUniverse(global) KillUniverse(a) CreateUniverse(a) SelectUniverse(a) Goto(again)",
            &status),
      "");
  EXPECT_EQ(Check("LoadP3D(knot.p3d) [again]\n" + pairs + "1 Goto(again)", &status), "");
}

// KillUniverse and Terminate (which removes "global") stop the show where the
// universe still holds an element on every way there; a way that removed it passes.
TEST_F(CheckTimelineTest, UniversesThatStillHoldElementsWhereTheyGo) {
  const struct {
    const char* script;
    const char* output;
  } cases[] = {
      {"LoadP3D(knot.p3d) ShowP3D(knot.p3d)",
       "test.scr:2: Terminate(): Still Elements of type 'P3D' in Universe 'global' in KillUniverse! (P3D "
       "knot.p3d is still in it on every way here)\n"},
      {"CreateUniverse(a) SelectUniverse(a) FxOn(clear) SelectUniverse(global) KillUniverse(a)",
       "test.scr:1: KillUniverse(a): Still Elements of type 'FX' in Universe 'a' in KillUniverse! (FX clear "
       "is "
       "still in it on every way here)\n"},
      {"LoadP3D(knot.p3d) ShowP3D(knot.p3d) KillP3D(knot.p3d) LoadBSP(halls.bsp) ShowBSP() KillBSP()", ""},
      {"FxOn(clear) 1 FxOff(clear)", ""},
      // A marker may jump to [x] before FxOn or after FxOff: clear is not certain there.
      {"SyncMidi(1, x) FxOn(clear) 5 FxOff(clear) Terminate() [x] FxOn(fade, white, 0, 1, 1) FxOff(fade)",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    int status = 0;
    EXPECT_EQ(Check(c.script, &status), c.output);
    EXPECT_EQ(status, c.output[0] ? 1 : 0);
  }
}

// ShowP3D and CreateUniverse stop the show where what they make exists already
// on every way there; a way that took it away, or another universe, passes.
TEST_F(CheckTimelineTest, NamesMadeAgainWhereTheyExistOnEveryWay) {
  const std::string HELD = " on every way to this point of the timeline)\n";
  const struct {
    const char* script;
    std::string output;  // empty: passes
  } cases[] = {
      {"LoadP3D(knot.p3d) ShowP3D(knot.p3d) 1 ShowP3D(knot.p3d) HideP3D(knot.p3d) KillP3D(knot.p3d)",
       "ShowP3D(knot.p3d): pd3d_object 'knot.p3d' already shown in universe! (it is shown in universe "
       "'global'" +
           HELD},
      {"CreateUniverse(a) 1 CreateUniverse(a)",
       "CreateUniverse(a): Universe 'a' already exists in CreateUniverse! (it exists" + HELD},
      {"CreateUniverse(global)",
       "CreateUniverse(global): Universe 'global' already exists in CreateUniverse! "
       "(it exists" +
           HELD},
      {"LoadP3D(knot.p3d) ShowP3D(knot.p3d) HideP3D(knot.p3d) ShowP3D(knot.p3d) HideP3D(knot.p3d) "
       "KillP3D(knot.p3d)",
       ""},
      {"LoadP3D(knot.p3d) ShowP3D(knot.p3d) CreateUniverse(a) SelectUniverse(a) ShowP3D(knot.p3d) "
       "HideP3D(knot.p3d) SelectUniverse(global) HideP3D(knot.p3d) KillP3D(knot.p3d) KillUniverse(a)",
       ""},
      {"CreateUniverse(a) KillUniverse(a) CreateUniverse(a) KillUniverse(a)", ""},
      // A marker may jump to [x] before CreateUniverse(a) runs: a is not certain there.
      {"SyncMidi(1, x) CreateUniverse(a) 5 KillUniverse(a) Terminate() [x] CreateUniverse(a) KillUniverse(a)",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    int status = 0;
    const std::string out = Check(c.script, &status);
    EXPECT_EQ(out, c.output.empty() ? "" : "test.scr:1: " + c.output);
    EXPECT_EQ(status, c.output.empty() ? 0 : 1);
  }
}

// The show itself, stopped by a mistake, says on standard error what to write.
TEST_F(CheckTimelineTest, TheShowsStopsSayWhatToWrite) {
  std::ofstream(dir / "bad.pkf") << "PDK3";
  const struct {
    const char* script;
    const char* line;  // a line standard error holds
  } cases[] = {
      {"CreateUniverse(tubes) SelectUniverse(tube)", "test.scr:1: did you mean 'tubes'?\n"},
      {"FxOn(blurr)", "test.scr:1: did you mean 'blur'?\n"},
      {"FxOn(dot, 3)", "test.scr:1: the form is FxOn(dot, WIDTH, HEIGHT)\n"},
      {"LoadP3D(tv.p3)", "velmora: tv.p3: file not found!\ntest.scr:1: did you mean 'tv.p3d'?\n"},
      {"LoadPKF(bad.pkf)", "velmora: bad.pkf: bad type! [PDK3]\n"},
      {"LoadP3D(tv.p3d\nStartP3D(tv.p3d, 1)",
       "test.scr:1: '(' not closed on line 1: the show read the command on to the ')' on line 2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    std::ofstream(dir / "test.scr") << c.script << "\nTerminate()\n";
    std::string out;
    const ProgramResult r = RunProgramSplit(dir, "--headless", &out);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(c.line), std::string::npos) << r.output;
  }
}

TEST_F(CheckTimelineTest, TheBundledShowPasses) {
  std::string out;
  const ProgramResult r = RunProgramSplit(demo, "--check", &out);
  EXPECT_EQ(out, "");
  EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace
