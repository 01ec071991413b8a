#include <string>

#include "script/check.h"
#include "script/command.h"
#include "script/music_commands.h"
#include "script/script.h"
#include "script_fixture.h"

namespace {

class CheckTest : public ScriptTest {
 protected:
  // Every command has a handler, as in the show; a test takes one away to
  // see the check report it.
  void SetUp() override {
    ScriptTest::SetUp();
    for (int32_t i = 0; i < COMMAND_COUNT; ++i) RegisterCommandHandler(CommandTable()[i].name, LogCommand);
  }

  int Check(const std::string& text, std::string* output) {
    WriteFile("test.scr", text);
    testing::internal::CaptureStdout();
    int status = CheckScript("test.scr");
    *output = testing::internal::GetCapturedStdout();
    return status;
  }
};

TEST_F(CheckTest, CleanScriptPasses) {
  WriteFile("ship.p3d", "x");
  WriteFile("part.scr", "[loop] 1 Goto(loop)");
  std::string out;
  EXPECT_EQ(Check("LoadP3D(ship.p3d) SyncMidi(3, loop) Slide(end) 2 Include(part.scr) [end] Terminate()", &out), 0);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(reports.empty());
  EXPECT_FALSE(ScriptTerminated());
}

TEST_F(CheckTest, ReportsEveryProblemWithFileAndLine) {
  WriteFile("part.scr", "\nGoto(nowhere)\n");
  std::string out;
  int status = Check(
      "goto(x)\n"
      "Goto(a, b)\n"
      "Include(part.scr)\n"
      "LoadBSP(map.bsp) SetCam(view.cam)\n"
      "SyncMidi(1, lost) Slide(back)\n"
      "[back] Slide(back)\n"
      "Include(gone.scr)\n"
      "0 Foo(a",
      &out);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out,
            "test.scr:7: Include(gone.scr): PARSE_ERROR: Script-Macro 'gone.scr' not found (GetEntries)!\n"
            "test.scr:1: goto(x): Unknown command 'goto'!\n"
            "test.scr:2: Goto(a, b): Wrong number of arguments in 'Goto'\n"
            "part.scr:2: Goto(nowhere): Goto: Label 'nowhere' not found!\n"
            "test.scr:4: LoadBSP(map.bsp): File 'map.bsp' not found on disk or in the archive!\n"
            "test.scr:4: SetCam(view.cam): File 'view.cam' not found on disk or in the archive!\n"
            "test.scr:5: SyncMidi(1, lost): SyncMidi: Label 'lost' not found!\n"
            "test.scr:5: Slide(back): Slide: [back] located before Jump(back)!\n"
            "test.scr:6: Slide(back): Slide: [back] located before Jump(back)!\n"
            "test.scr:8: 0: Error GetCommand in RunTo!\n"
            "test.scr:8: Foo(a: Error GetCommand in RunTo!\n");
  EXPECT_TRUE(reports.empty());  // no message box in check mode
}

TEST_F(CheckTest, GotoLoopsThatNeverWait) {
  const struct {
    const char* script;
    const char* output;
  } cases[] = {
      {"[a] SetFOV(60) Goto(a)",
       "test.scr:1: Goto(a): Goto: Label 'a' loops back without a time stamp (the show would hang)!\n"},
      {"Goto(b) [a] 1 Goto(b) [b] Goto(a)", ""},
      {"[a] Goto(b)\n[b] Goto(a)",
       "test.scr:1: Goto(b): Goto: Label 'b' loops back without a time stamp (the show would hang)!\n"
       "test.scr:2: Goto(a): Goto: Label 'a' loops back without a time stamp (the show would hang)!\n"},
      {"[a] Terminate() Goto(a)", ""},
      {"[a] (x) Goto(a)", ""},  // an entry without a name waits like a time stamp
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    std::string out;
    EXPECT_EQ(Check(c.script, &out), c.output[0] ? 1 : 0);
    EXPECT_EQ(out, c.output);
  }
}

TEST_F(CheckTest, WhatTheShowWouldRefuseOrSkip) {
  scriptState.hooks.handlers[FindCommand("FxOn")] = nullptr;
  std::string out;
  EXPECT_EQ(Check("FxOn(fade, white)\nSetFOV(0.5) SetFOV(1) SetFOV(179) SetFOV(180)\nSetFOV(-10)\n"
                  "2.5s 3Terminate()\n"
                  "[m] SyncMidi(0, m) SyncMidi(1, m) SyncMidi(127.9, m) SyncMidi(128, m) SyncMidi(x, m)\n"
                  "[m] 1 Terminate()",
                  &out),
            1);
  EXPECT_EQ(out,
            "test.scr:4: 3Terminate(): Time stamp '3Terminate()': the show ignores the command glued to its number!\n"
            "test.scr:6: [m]: Label 'm' is defined twice: Goto, Slide and SyncMidi go to the first one!\n"
            "test.scr:1: FxOn(fade, white): Command 'FxOn' is not available in this build!\n"
            "test.scr:2: SetFOV(0.5): Bad FOV range in SetFOV!\n"
            "test.scr:2: SetFOV(180): Bad FOV range in SetFOV!\n"
            "test.scr:3: SetFOV(-10): Bad FOV range in SetFOV!\n"
            "test.scr:5: SyncMidi(0, m): SyncMidi: marker 0 can never arrive (song markers are 1 to 127)!\n"
            "test.scr:5: SyncMidi(128, m): SyncMidi: marker 128 can never arrive (song markers are 1 to 127)!\n"
            "test.scr:5: SyncMidi(x, m): SyncMidi: marker 0 can never arrive (song markers are 1 to 127)!\n");
  EXPECT_TRUE(CommandLog().empty());  // nothing ran
}

TEST_F(CheckTest, MusicFilesTheLoadersWouldRefuse) {
  RegisterMusicCommands();
  const std::string head = std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\0", 22);
  WriteFile("song.mid", head);
  WriteFile("multi.mid", std::string(head).replace(9, 1, "\1"));  // format 1
  WriteFile("text.mid", "not a song");
  WriteFile("bank.ins", "PDMidiins2" + std::string(250, '\0'));
  WriteFile("short.ins", "PDMidiins2");
  std::string out;
  EXPECT_EQ(Check("LoadMidi(song.mid) LoadMidi(multi.mid)\nLoadMidi(text.mid) LoadIns(bank.ins) LoadIns(short.ins)\n"
                  "LoadIns(gone.ins)",
                  &out),
            1);
  EXPECT_EQ(out,
            "test.scr:1: LoadMidi(multi.mid): LoadMidi: 'multi.mid' is not a format 0 MIDI file with one track "
            "(midiconv converts it)!\n"
            "test.scr:2: LoadMidi(text.mid): LoadMidi: 'text.mid' is not a MIDI file!\n"
            "test.scr:2: LoadIns(short.ins): LoadIns: 'short.ins' is not an INS bank!\n"
            "test.scr:3: LoadIns(gone.ins): File 'gone.ins' not found on disk or in the archive!\n");
}

TEST_F(CheckTest, UnclosedCommentSwallowsTheRest) {
  WriteFile("part.scr", "\n1 /* pause\nTerminate()\n");
  std::string out;
  EXPECT_EQ(Check("/* a */ Include(part.scr)\n/* closed */ 1 Terminate()", &out), 1);
  EXPECT_EQ(out, "part.scr:2: /*: Comment not closed: the show ignores the rest of the file!\n");
}

TEST_F(CheckTest, MissingScript) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(CheckScript("absent.scr"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "absent.scr: scriptfile not found!\n");
}

void RejectEffect(const CommandArguments& args) { CheckProblem("FxOn: no effect '%s'", args.text[0]); }

TEST_F(CheckTest, PluggedInChecksRun) {
  ASSERT_EQ(RegisterCommandCheck("FxOn", RejectEffect), 1);
  std::string out;
  EXPECT_EQ(Check("\n FxOn(sparkle, 1)", &out), 1);
  EXPECT_EQ(out, "test.scr:2: FxOn(sparkle, 1): FxOn: no effect 'sparkle'\n");
}

}  // namespace
