// A whole short show driven headless through the script API, as the main loop runs it.

#include <string>
#include <vector>

#include "script/command.h"
#include "script/open_objects.h"
#include "script/script.h"
#include "script/universe.h"
#include "script_fixture.h"

namespace {

// Stand-in resource commands: loading records the file among the open objects.
void LoadStandIn(const CommandArguments& args) { Register(args.text[0]); }
void KillStandIn(const CommandArguments& args) { Unregister(args.text[0]); }

class ShowTest : public ScriptTest {};

TEST_F(ShowTest, RunsToTerminateAndReportsWhatWasNotReleased) {
  RegisterCommandHandler("LoadMidi", LoadStandIn);
  RegisterCommandHandler("LoadP3D", LoadStandIn);
  RegisterCommandHandler("KillP3D", KillStandIn);
  // Load resolves Include, so the included file has to exist first.
  WriteFile("scene.scr", "[scene]\n0.5 SelectUniverse(global)\n");
  ASSERT_EQ(Load("/* a short show */\n"
                 "LoadMidi(song.mid)\n"
                 "LoadP3D(ship.p3d) LoadP3D(rock.p3d)\n"
                 "CreateUniverse(back) CreateUniverse(spare)\n"
                 "Include(scene.scr)\n"
                 "1 SelectUniverse(back) SetFOV(45)\n"
                 "0.5 KillP3D(rock.p3d) KillUniverse(spare)\n"
                 "0.25 Terminate()\n"),
            1);
  // Runs everything before the 0.5 in scene.scr, including the loads, and leaves the clock at
  // zero.
  StartUp();
  EXPECT_EQ(baseTime, 0.0f);
  int steps = 0;
  // The cap turns a show that never terminates into a failed test instead of a hang.
  while (!ScriptTerminated() && steps < 1000) {
    Step();
    DrawFrame();
    ++steps;
  }
  EXPECT_TRUE(Exceptions().empty());
  EXPECT_TRUE(ScriptTerminated());
  // 0.5 + 1 + 0.5 + 0.25 seconds, reached in the step after the clock passed them.
  EXPECT_EQ(steps, 114);
  // Terminate removes the global universe, which is why the report below does not list it.
  EXPECT_EQ(FindUniverse("global"), -1);
  testing::internal::CaptureStdout();
  ReportOpenObjects();
  // The rock and the spare universe were released; what remains is listed in the order it was
  // opened.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "- unfreed object 'song.mid'!\n"
            "- unfreed object 'ship.p3d'!\n"
            "- unfreed object 'back'!\n"
            "- 3 unfreed objects!\a\n");
}

TEST_F(ShowTest, NothingLeftReportsNothing) {
  // Both commands after the time stamp run in one step, with the universe released before the show
  // ends.
  ASSERT_EQ(Load("CreateUniverse(a) 0.1 KillUniverse(a) Terminate()"), 1);
  StartUp();
  while (!ScriptTerminated()) Step();
  testing::internal::CaptureStdout();
  ReportOpenObjects();
  // With nothing open, even the closing count line is left out.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
