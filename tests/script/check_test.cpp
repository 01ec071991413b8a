/*
 * Runs the script check on small scripts and data files and compares its status and its output
 * word for word, so the order of the messages counts as much as their text. Tests write the files
 * a script names, then call Check, which stores the text as test.scr, or ExpectFileProblem, which
 * builds a one-file script around Check. The status is 1 as soon as something is reported and 0
 * with empty output. Tests that look inside songs, banks or P3D sets register those commands
 * first.
 */
#include <limits>
#include <string>
#include <vector>

#include "core/archive_format.h"
#include "core/file.h"
#include "core/stackheap.h"
#include "lib/archive_writer.h"
#include "lib/bmp_writer.h"
#include "lib/camera_writer.h"
#include "lib/ins_writer.h"
#include "lib/p3d_writer.h"
#include "script/check.h"
#include "script/command.h"
#include "script/music_commands.h"
#include "script/p3d_commands.h"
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

  // Replaces test.scr on each call, so a test can check several scripts in turn against the same
  // data files. It captures standard output only; a test that wants the hints on standard error
  // captures those around the call. GoogleTest allows one capture of a stream at a time, so
  // callers must not capture standard output themselves.
  int Check(const std::string& text, std::string* output) {
    WriteFile("test.scr", text);
    testing::internal::CaptureStdout();
    int status = CheckScript("test.scr");
    *output = testing::internal::GetCapturedStdout();
    return status;
  }

  // Checks "COMMAND(FILE) Terminate()": the one problem reported about the file, or none when empty.
  void ExpectFileProblem(const char* command, const char* file, const char* problem) {
    // The call text appears both in the script and in the expected line, for example "test.scr:1:
    // LoadIns(bank.ins): LoadIns: 'bank.ins' truncated...". An empty problem expects status 0 and
    // no output; the pointer must not be null, since its first character is read.
    const std::string call = std::string(command) + "(" + file + ")";
    std::string out;
    EXPECT_EQ(Check(call + " Terminate()", &out), problem[0] ? 1 : 0);
    EXPECT_EQ(
        out, problem[0] ? "test.scr:1: " + call + ": " + command + ": '" + file + "' " + problem + "\n" : "");
  }
};

TEST_F(CheckTest, CleanScriptPasses) {
  // One byte is enough for ship.p3d, because this test does not call RegisterP3dCommands() and the
  // file only has to exist. The label loop is found although it stands in an included file, and
  // its Goto passes because the time stamp 1 lies inside the loop.
  WriteFile("ship.p3d", "x");
  WriteFile("part.scr", "[loop] 1 Goto(loop)");
  std::string out;
  EXPECT_EQ(
      Check("LoadP3D(ship.p3d) SyncMidi(3, loop) Slide(end) 2 Include(part.scr) [end] Terminate()", &out), 0);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(reports.empty());
  EXPECT_FALSE(ScriptTerminated());
}

// An included file that adds nothing (empty, or only comments) is named: the
// show takes it silently, and the author most likely named the wrong file.
// A directory naming one member twice plays the first record's bytes for both:
// the check names it (the show itself says nothing).
TEST_F(CheckTest, ArchiveNamingAMemberTwiceIsReported) {
  // The two names differ only in case and still count as the same member. Records are numbered
  // from 1, so with other.bmp between them they are 1 and 3.
  std::string error;
  ASSERT_TRUE(WriteArchiveFile(
      ARCHIVE_FILE_NAME, {{"part.scr", {'[', 'a', ']'}}, {"other.bmp", {1}}, {"PART.SCR", {'[', 'b', ']'}}},
      &error))
      << error;
  FileLayerReset();
  std::string out;
  EXPECT_EQ(Check("Include(part.scr) Terminate()", &out), 1);
  EXPECT_EQ(
      out,
      "data.vm: member 'PART.SCR' is named twice (directory records 1 and 3): the show reads only record "
      "1\n");
}

TEST_F(CheckTest, EmptyIncludedScriptsAreNamed) {
  WriteFile("empty.scr", "");
  WriteFile("comments.scr", "/* nothing yet */\n// later\n");
  // A label alone is enough to keep a file from being called empty, even though it is no entry.
  WriteFile("label.scr", "[here]");
  std::string out;
  EXPECT_EQ(Check("Include(empty.scr)\nInclude(comments.scr) Include(label.scr)\nTerminate()", &out), 1);
  EXPECT_EQ(
      out,
      "test.scr:1: Include(empty.scr): Script-Macro 'empty.scr' is empty: it adds no entry to the script!\n"
      "test.scr:2: Include(comments.scr): Script-Macro 'comments.scr' is empty: it adds no entry to the "
      "script!\n");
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
            "test.scr:8: Foo(a: Error GetCommand in RunTo!\n"
            "test.scr: no Terminate(): after its last entry the show keeps drawing until Escape or the close "
            "box!\n");
  EXPECT_TRUE(reports.empty());  // no message box in check mode
}

TEST_F(CheckTest, GotoLoopsThatNeverWait) {
  // What counts is the path the show would take, not where the label stands. In the second case
  // Goto(b) and Goto(a) form a loop, but each round passes the time stamp 1, so nothing is
  // reported. In the third no entry waits, and both Gotos are named, as each of them leads back to
  // itself. Terminate() inside the loop ends the path.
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
    EXPECT_EQ(Check(std::string(c.script) + "\nTerminate()", &out), c.output[0] ? 1 : 0);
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
  EXPECT_EQ(
      out,
      "test.scr:4: 3Terminate(): Time stamp '3Terminate()': the show ignores the command glued to its "
      "number!\n"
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
  const std::string head = std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xFF\x2F\0", 26);
  WriteFile("song.mid", head);
  // Bytes 8 and 9 hold the format with the high byte first, so changing byte 9 turns format 0 into
  // format 1.
  WriteFile("multi.mid", std::string(head).replace(9, 1, "\1"));  // format 1
  WriteFile("text.mid", "not a song");
  // The tag followed by 250 zero bytes is a bank that names no instruments, and it is accepted.
  // The tag alone is too short.
  WriteFile("bank.ins", "PDMidiins2" + std::string(250, '\0'));
  WriteFile("short.ins", "PDMidiins2");
  std::string out;
  EXPECT_EQ(
      Check(
          "LoadMidi(song.mid) LoadMidi(multi.mid)\nLoadMidi(text.mid) LoadIns(bank.ins) LoadIns(short.ins)\n"
          "LoadIns(gone.ins) Terminate()",
          &out),
      1);
  EXPECT_EQ(
      out,
      "test.scr:1: LoadMidi(multi.mid): LoadMidi: 'multi.mid' is not a format 0 MIDI file with one track "
      "(midiconv converts it)!\n"
      "test.scr:2: LoadMidi(text.mid): LoadMidi: 'text.mid' is not a MIDI file!\n"
      "test.scr:2: LoadIns(short.ins): LoadIns: 'short.ins' is not an INS bank!\n"
      "test.scr:3: LoadIns(gone.ins): File 'gone.ins' not found on disk or in the archive!\n");
}

// What the check prints beside each problem on standard error: the name
// meant, the form a command takes, the line whose '(' is left open.
TEST_F(CheckTest, HintsSayWhatToWrite) {
  WriteFile("ship.p3d", "x");
  const std::string longName(56, 'n');
  // A file with the first 50 of the 56 letters exists, yet the overlong name must bring no "did
  // you mean".
  WriteFile(longName.substr(0, 50), "x");
  // Each case gives the script, the problem on standard output and the hint on standard error,
  // which is empty where no name is close enough. A command that runs on over a line break is one
  // entry: it is shown with a space for the break and reported at the line where it starts.
  const struct {
    std::string script;
    std::string out;
    const char* err;
  } cases[] = {
      {"ShowP3d(ship.p3d)", "test.scr:1: ShowP3d(ship.p3d): Unknown command 'ShowP3d'!\n",
       "test.scr:1: did you mean 'ShowP3D'?\n"},
      {"goto(end) [end]", "test.scr:1: goto(end): Unknown command 'goto'!\n",
       "test.scr:1: did you mean 'Goto'?\n"},
      {"Goto(ned) [end]", "test.scr:1: Goto(ned): Goto: Label 'ned' not found!\n",
       "test.scr:1: did you mean 'end'?\n"},
      {"Goto(elsewhere) [end]", "test.scr:1: Goto(elsewhere): Goto: Label 'elsewhere' not found!\n", ""},
      {"LoadBSP(shp.p3d)",
       "test.scr:1: LoadBSP(shp.p3d): File 'shp.p3d' not found on disk or in the archive!\n",
       "test.scr:1: did you mean 'ship.p3d'?\n"},
      {"LoadBSP(" + longName + ")",
       "test.scr:1: LoadBSP(" + longName + "): File '" + longName +
           "': name longer than 55 characters, more than the file layer takes!\n",
       ""},
      {"CreateUniverse(tubes) SelectUniverse(tube)",
       "test.scr:1: SelectUniverse(tube): Universe 'tube' not found in SelectUniverse! (no "
       "CreateUniverse(tube) "
       "runs before this point of the timeline)\n",
       "test.scr:1: did you mean 'tubes'?\n"},
      {"Goto(a, b) [a]", "test.scr:1: Goto(a, b): Wrong number of arguments in 'Goto'\n",
       "test.scr:1: the form is Goto(LABEL)\n"},
      {"LoadP3D(ship.p3d\n1 Goto(a)",
       "test.scr:1: LoadP3D(ship.p3d 1 Goto(a): Wrong number of arguments in 'LoadP3D'\n"
       "test.scr:1: LoadP3D(ship.p3d 1 Goto(a): '(' not closed on line 1: the show reads the command on to "
       "the "
       "')' on line 2!\n",
       "test.scr:1: the form is LoadP3D(FILE)\n"},
      {"SetFOV\n1 Goto(a) [a]",
       "test.scr:1: SetFOV 1 Goto(a): Command 'SetFOV' has no parentheses of its own: the show reads 'SetFOV "
       "1 "
       "Goto(a)' as one 'SetFOV' command!\n",
       "test.scr:1: the form is SetFOV(DEGREES)\n"},
      {"SetCam(view.cam StartP3D(ship.p3d, 1)",
       "test.scr:1: SetCam(view.cam StartP3D(ship.p3d, 1): Wrong number of arguments in 'SetCam'\n",
       "test.scr:1: ')' missing after 'view.cam'? the show reads 'StartP3D(ship.p3d' as an argument of "
       "SetCam\n"},
      {"SetFOV(60)   # from black\nSetFOV(70)", "test.scr:1: # from black SetFOV(70): Unknown command '#'!\n",
       "test.scr:1: '#' begins no comment in a script: write // to the line's end, or /* ... */\n"},
      {"0 SetFOV(60)", "test.scr:1: 0: Error GetCommand in RunTo!\n",
       "test.scr:1: a time stamp 0 is refused: commands without a time stamp run at once\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    std::string out;
    // Opened before Check, which captures the other stream itself; the two captures do not disturb
    // each other.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Check(c.script + "\nTerminate()", &out), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    EXPECT_EQ(out, c.out);
  }
}

TEST_F(CheckTest, UnclosedCommentSwallowsTheRest) {
  WriteFile("part.scr", "\n1 /* pause\nTerminate()\n");
  std::string out;
  EXPECT_EQ(Check("/* a */ Include(part.scr)\n/* closed */ 1 Terminate()", &out), 1);
  EXPECT_EQ(out, "part.scr:2: /*: Comment not closed: the show ignores the rest of the file!\n");
}

TEST_F(CheckTest, MissingScript) {
  // Calls CheckScript directly, since Check would create the script first. With no script there is
  // no line number to print.
  testing::internal::CaptureStdout();
  EXPECT_EQ(CheckScript("absent.scr"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "absent.scr: scriptfile not found!\n");
}

// A plugged-in check writes only its own sentence. The file, line and command in front of it, here
// "test.scr:2: FxOn(sparkle, 1): ", are added for it.
void RejectEffect(const CommandArguments& args) { CheckProblem("FxOn: no effect '%s'", args.text[0]); }

TEST_F(CheckTest, PluggedInChecksRun) {
  ASSERT_EQ(RegisterCommandCheck("FxOn", RejectEffect), 1);
  std::string out;
  EXPECT_EQ(Check("\n FxOn(sparkle, 1) Terminate()", &out), 1);
  EXPECT_EQ(out, "test.scr:2: FxOn(sparkle, 1): FxOn: no effect 'sparkle'\n");
}

// A format 0 song: header with the given division, then the track bytes
// (length as given, or the real one).
std::string Song(int division, const std::string& track, int64_t declared = -1) {
  std::string s("MThd\0\0\0\6\0\0\0\1", 12);
  s += char(division >> 8);
  s += char(division & 0xFF);
  s += "MTrk";
  // A negative value asks for the real size, which leaves 0 and every other 32-bit length free to
  // be declared falsely. Division and length go out high byte first, as MIDI files need: 96
  // becomes 00 60, and a declared 40 becomes 00 00 00 28.
  const uint32_t length = declared < 0 ? uint32_t(track.size()) : uint32_t(declared);
  for (int shift = 24; shift >= 0; shift -= 8) s += char(length >> shift & 0xFF);
  return s + track;
}

TEST_F(CheckTest, SongsAreReadToTheirEnd) {
  RegisterMusicCommands();
  const std::string end("\0\xFF\x2F\0", 4);
  const std::string played("\0\x90\x40\x40\x60\x80\x40\0", 8);  // a note, off 96 ticks later
  const std::string tempo("\0\xFF\x51\x03\x0F\x42\x40", 7);     // 60 beats a minute
  // 15 bytes: 8 for the note and 7 for the tempo event, which therefore falls at tick 96. At 96
  // ticks per quarter note and 60 beats a minute that is 1.00 s, the time most expected messages
  // are built on.
  const std::string note = played + tempo;
  std::string marker101;  // the 101st a second in
  // Each marker is a delta time and a controller 13 event. The first 100 come at tick 0; the last
  // waits 0x60, or 96 ticks.
  for (int i = 0; i < 101; ++i) marker101 += std::string(i == 100 ? "\x60" : "\0", 1) + "\xB0\x0D\x01";
  // Byte positions count from the start of the track data. In "event cut short" the 15 bytes of
  // note are followed by a delta time of 0x10: 96 + 16 = 112 ticks, or 1.17 s. For the stray data
  // bytes it matters what follows. After 00 40 the first song goes on with a complete event and
  // stays in step; in the second 0x90 comes where a delta time is due and is taken as one, so the
  // note is never played.
  const struct {
    const char* what;
    std::string song;
    const char* problem;  // empty: none
  } cases[] = {
      {"clean", Song(96, note + end), ""},
      {"division 0", Song(0, note + end), "has time division 0: it counts no ticks per quarter note!"},
      {"SMPTE", Song(0xE728, note + end),
       "time division 0xE728 counts SMPTE frames; the show takes it as ticks per quarter note"},
      {"track longer than the file", Song(96, note, 40),
       "truncated: the track should hold 40 bytes, the file has 15 (the song stops at 1.00 s)"},
      // The sequencer waits out the cut event's delta time before it stops.
      {"event cut short", Song(96, note + "\x10\x90\x40"),
       "truncated: the event at byte 15 of the track is cut short (the song stops at 1.17 s)"},
      {"note-off cut short", Song(96, tempo + played.substr(0, 7)),
       "truncated: the event at byte 11 of the track is cut short (the song stops at 1.00 s)"},
      {"no end of track", Song(96, note), "no end-of-track event: the track may be cut short"},
      {"stray data byte", Song(96, std::string("\0\x40", 2) + note + end),
       "data byte without a status byte at byte 0 of the track (skipped)"},
      {"stray data byte, nothing after it plays", Song(96, std::string("\0\x40\x90\x40\x40", 5) + end),
       "plays nothing: the data byte without a status byte at byte 0 of the track throws every event after "
       "it "
       "out of step"},
      {"101 sync markers", Song(96, marker101 + note + end),
       "holds 101 sync markers (controller 13): the sequencer takes 100, and the music stops at the next one "
       "at "
       "1.00 s (\"command-mem full!\")"},
      {"tempo 0", Song(96, note + std::string("\0\xFF\x51\x03\0\0\0", 7) + end),
       "tempo event of 0 at 1.00 s (tick 96): the sequencer ignores it"},
      {"no tempo event", Song(96, played + end),
       "has no tempo event: it plays at 60 beats per minute, where other players take the standard 120 "
       "(midiconv writes that tempo into the song)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("song.mid", c.song);
    ExpectFileProblem("LoadMidi", "song.mid", c.problem);
  }
}

// At StartMidi the song is held against the bank: a program with no
// instrument plays the first one. The drum channel sounds nothing.
TEST_F(CheckTest, ProgramsTheSongPlaysThatTheBankLacks) {
  RegisterMusicCommands();
  const std::string end("\0\xFF\x2F\0", 4);
  // Channel 0 plays program 5 and channel 1 plays program 0x21, or 33. Channel 9, the drum
  // channel, selects 7 and plays a note, and channel 2 selects 8 but plays none, so neither
  // program may be named.
  const std::string song = std::string("\0\xFF\x51\x03\x07\xA1\x20", 7) +
                           std::string("\0\xC0\x05\0\x90\x40\x40\0\xC1\x21\0\x91\x40\x40", 14) +
                           std::string("\0\xC9\x07\0\x99\x40\x40\0\xC2\x08", 10) + end;
  WriteFile("song.mid", Song(96, song));
  InsInstrumentData piano{InsDefaultRecord("piano"), std::vector<uint8_t>(64, 0)};
  piano.record.program = 0;
  InsInstrumentData strings = piano;
  strings.record.program = 33;
  std::vector<uint8_t> bank = InsEncodeBank({piano});
  WriteFile("one.ins", std::string(bank.begin(), bank.end()));
  bank = InsEncodeBank({piano, strings});
  WriteFile("two.ins", std::string(bank.begin(), bank.end()));
  std::string out;
  // The song stays loaded while the bank is exchanged, so each StartMidi is held against the bank
  // loaded last: one.ins lacks 5 and 33, two.ins only 5.
  EXPECT_EQ(Check("LoadMidi(song.mid) LoadIns(one.ins) StartMidi() StopMidi() KillIns()\n"
                  "LoadIns(two.ins) StartMidi() Terminate()",
                  &out),
            1);
  EXPECT_EQ(
      out,
      "test.scr:1: StartMidi(): StartMidi: 'song.mid' plays programs 5, 33, which 'one.ins' has no "
      "instrument for: they play instrument 0 ('piano')\n"
      "test.scr:2: StartMidi(): StartMidi: 'song.mid' plays program 5, which 'two.ins' has no instrument "
      "for: it plays instrument 0 ('piano')\n");
}

TEST_F(CheckTest, BanksAreReadWithTheirLoopsAndLengths) {
  RegisterMusicCommands();
  // A frame takes two bytes, so 100 frames are 200 sample bytes. A loop end above 0 switches the
  // loop on. The end may equal the frame count: 10..100 passes for 100 frames and 10..101 does
  // not.
  auto instrument = [](int32_t frames, int32_t loopStart, int32_t loopEnd) {
    InsInstrumentData d{InsDefaultRecord("pad"), std::vector<uint8_t>(size_t(frames) * 2, 0)};
    d.record.loopMode = loopEnd > 0 ? 1 : 0;
    d.record.loopStart = loopStart;
    d.record.loopEnd = loopEnd;
    return d;
  };
  const std::vector<uint8_t> good = InsEncodeBank({instrument(100, 10, 100)});
  std::vector<uint8_t> cutSample = InsEncodeBank({instrument(100, 0, 0), instrument(100, 0, 0)});
  // Takes 50 of the second instrument's 200 sample bytes, leaving 150. Instruments are numbered
  // from 0 in the messages.
  cutSample.resize(cutSample.size() - 50);
  std::vector<uint8_t> cutRecord = good;
  cutRecord[16] = 2;  // two instruments named, one stored
  const struct {
    const char* what;
    std::vector<uint8_t> bank;
    const char* problem;
  } cases[] = {
      {"clean", good, ""},
      {"loop past the sample", InsEncodeBank({instrument(100, 0, 0), instrument(100, 10, 101)}),
       "instrument 1 ('pad'): loop 10..101 lies outside its sample of 100 frames (the show says \"Error "
       "uploading "
       "sample! Out of soundcard memory?\")"},
      {"loop backwards", InsEncodeBank({instrument(100, 50, 40)}),
       "instrument 0 ('pad'): loop 50..40 lies outside its sample of 100 frames (the show says \"Error "
       "uploading "
       "sample! Out of soundcard memory?\")"},
      {"sample cut short", cutSample,
       "truncated: instrument 1 ('pad') needs 200 sample bytes, the file has 150 more"},
      {"record missing", cutRecord, "truncated: instrument 1 of 2 has no complete record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("bank.ins", std::string(c.bank.begin(), c.bank.end()));
    ExpectFileProblem("LoadIns", "bank.ins", c.problem);
  }
}

TEST_F(CheckTest, CameraFilesAreShortOrNotFinite) {
  const float good[6] = {1, 2, 3, 0.1f, 0.2f, 0.3f};
  float broken[6] = {1, 2, 3, 0.1f, 0.2f, 0.3f};
  // Index 4 is b in the order x, y, z, a, b, c.
  broken[4] = std::numeric_limits<float>::quiet_NaN();
  const std::vector<unsigned char> goodBytes = BuildCamera(good), nanBytes = BuildCamera(broken);
  WriteFile("good.cam", std::string(goodBytes.begin(), goodBytes.end()));
  // 14 bytes are three whole values and half of a fourth, which does not count.
  WriteFile("short.cam", std::string(goodBytes.begin(), goodBytes.begin() + 14));
  WriteFile("nan.cam", std::string(nanBytes.begin(), nanBytes.end()));
  std::string out;
  EXPECT_EQ(Check("SetCam(good.cam) SetCam(short.cam)\nSetCam(nan.cam) Terminate()", &out), 1);
  EXPECT_EQ(
      out,
      "test.scr:1: SetCam(short.cam): SetCam: 'short.cam' holds 3 of the 6 values x, y, z, a, b, c (4 bytes "
      "each); the rest keep theirs!\n"
      "test.scr:2: SetCam(nan.cam): SetCam: 'nan.cam' value b is not a finite number!\n");
}

TEST_F(CheckTest, CommandsWithoutParentheses) {
  std::string out;
  // The first Terminate takes everything up to the next ')' as its own, including the time stamp
  // and the Goto. It still ends the show, so the loop to [a] is not followed and no missing
  // Terminate() is reported. The second finds no parenthesis before the text ends, which is a
  // different error.
  EXPECT_EQ(Check("[a] 1 Terminate 2 Goto(a)\nTerminate\n", &out), 1);
  EXPECT_EQ(
      out,
      "test.scr:1: Terminate 2 Goto(a): Command 'Terminate' has no parentheses of its own: the show reads "
      "'Terminate 2 Goto(a)' as one 'Terminate' command!\n"
      "test.scr:2: Terminate: Error GetCommand in RunTo! (command 'Terminate' has no parentheses: write "
      "Terminate())\n");
  EXPECT_EQ(Check("SetFOV (60) Terminate()", &out), 0) << out;  // a space before '(' is allowed
}

// Bytes that do not print appear in messages as \xHH: a stray control byte
// or a UTF-8 letter in a name is seen for what it is.
TEST_F(CheckTest, UnprintableBytesAreEscapedInMessages) {
  std::string out;
  // A hex escape in C++ runs on over every hex digit behind it. These end in time because 't' and
  // 'V' are none; a letter from a to f there would change the byte.
  EXPECT_EQ(Check("Go\x01to(a)\nSetF\xC3\x96V(60) Terminate()", &out), 1);
  EXPECT_EQ(out,
            "test.scr:1: Go\\x01to(a): Unknown command 'Go\\x01to'!\n"
            "test.scr:2: SetF\\xC3\\x96V(60): Unknown command 'SetF\\xC3\\x96V'!\n");
}

TEST_F(CheckTest, P3dSetsAreReadWithTheirTextures) {
  RegisterP3dCommands();
  P3dOutObject model;
  model.vertices = {0, 0, 10, 1, 0, 10, 0, 1, 10};
  P3dOutFace face;
  face.texture = "gone";
  // An empty second name means no second texture, so nothing is reported for it.
  face.second = "";
  P3dOutFace cut = face;
  cut.texture = "cut";
  model.faces = {face, face, cut};  // the same missing texture is named once
  const std::vector<unsigned char> cutBmp = BuildBmp24(8, 8, std::vector<uint32_t>(64, 0x808080));
  // The pixels take 8 * 8 * 3 = 192 bytes, so dropping 20 from the end leaves the header whole and
  // the last row incomplete.
  WriteFile("cut.bmp", std::string(cutBmp.begin(), cutBmp.end() - 20));
  P3dOutFile file;
  file.objects = {model};
  const std::vector<unsigned char> set = BuildP3d(file);
  WriteFile("scene.p3d", std::string(set.begin(), set.end()));
  WriteFile("short.p3d", std::string(set.begin(), set.begin() + 10));
  std::string out;
  // A first check of a trivial script sets the baseline. Blocks that remain in use after a check
  // are then already counted, and the comparison at the end shows only what reading the P3D sets
  // and textures left behind.
  Check("Terminate()", &out);
  const int32_t blocks = StackHeapUsedCount();
  EXPECT_EQ(Check("LoadP3D(scene.p3d)\nLoadP3D(short.p3d) Terminate()", &out), 1);
  EXPECT_EQ(
      out,
      "test.scr:1: LoadP3D(scene.p3d): LoadP3D: 'scene.p3d' texture 'gone.bmp': not found; its faces are "
      "drawn with the standard texture\n"
      "test.scr:1: LoadP3D(scene.p3d): LoadP3D: 'scene.p3d' texture 'cut.bmp': truncated (the pixel data end "
      "early); its faces are drawn with the standard texture\n"
      "test.scr:2: LoadP3D(short.p3d): LoadP3D: 'short.p3d' is refused by the loader: file too short! (the "
      "show says \"File 'short.p3d' not found!\")\n");
  EXPECT_EQ(StackHeapUsedCount(), blocks) << "the check gives everything back";
}

}  // namespace
