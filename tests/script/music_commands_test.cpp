// The music commands with the real sequencer and banks on the offline sound
// device: the full cycle and every message.

#include <string>
#include <vector>

#include "core/stackheap.h"
#include "lib/ins_writer.h"
#include "lib/midi_writer.h"
#include "platform/soundkit.h"
#include "script/command.h"
#include "script/music_commands.h"
#include "script/script.h"
#include "script_fixture.h"
#include "sound/clock.h"
#include "sound/sequencer.h"
#include "sound/sound.h"

namespace {

// The iterator range keeps zero bytes, which the MIDI header contains and a C string would end at.
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class MusicCommandsTest : public ScriptTest {
 protected:
  void SetUp() override {
    // The base comes first: it changes into the temporary directory, and the relative names given
    // to WriteFile below land there.
    ScriptTest::SetUp();
    SoundStateReset();
    SoundKitReset();
    MidiStateReset();
    // Two events at tick 0, a note on and controller 13 with value 4, then the note off at tick
    // 96. The full-cycle test reads the 4 back through PopSyncMarker.
    std::vector<uint8_t> song =
        MidiEncodeFormat0(96, {{0, {0x90, 60, 100}}, {0, {0xB0, 13, 4}}, {96, {0x80, 60, 0}}});
    WriteFile("song.mid", Text(song));
    // Byte 9 is the low byte of the format word in the MIDI header, so the same song now claims
    // format 1. It goes back to 0 before the next variant, which then differs in its time division
    // alone.
    song[9] = 1;
    WriteFile("format1.mid", Text(song));
    song[9] = 0;
    song[12] = song[13] = 0;  // time division 0
    WriteFile("nodivision.mid", Text(song));
    InsInstrumentData instrument{InsDefaultRecord("tone"), std::vector<uint8_t>(400, 0x80)};
    instrument.record.bits = 8;
    instrument.record.program = 0;
    WriteFile("bank.ins", Text(InsEncodeBank({instrument})));
  }
  void TearDown() override {
    // Sound is closed while the test directory still exists, because the offline device was given
    // out.wav there.
    SoundShutdown();
    SoundKitReset();
    SoundStateReset();
    ScriptTest::TearDown();
  }
  // A fresh engine with the music commands, the sound kit on the offline device.
  void Fresh() {
    // Sound goes down before Restart resets the heap, since a loaded song and bank keep blocks on
    // it.
    SoundShutdown();
    SoundKitReset();
    SoundStateReset();
    MidiStateReset();
    Restart();
    MusicRecordReset();
    RegisterMusicCommands();
    // Restart leaves reports alone, so without this the messages of the previous case would be
    // counted again.
    reports.clear();
    // Success is 0 here but 1 from SoundStartup.
    ASSERT_EQ(SoundKitOfflineOpen("out.wav"), 0);
    ASSERT_EQ(SoundStartup(), 1);
  }
  std::vector<std::string> Run(const std::string& script) {
    // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value, so they do not
    // compile in a function that returns one.
    EXPECT_EQ(Load(script), 1);
    StartUp();
    return Exceptions();
  }
};

TEST_F(MusicCommandsTest, LoadStartStopKillReleasesEverything) {
  Fresh();
  EXPECT_TRUE(Run("LoadMidi(song.mid) LoadIns(bank.ins) StartMidi()").empty());
  EXPECT_EQ(musicRecord.playing, 1);
  // A tenth of a second reaches the marker and the note on at tick 0 but not the note off, so
  // voice 0 is still active.
  ASSERT_EQ(SoundKitOfflineMix(SOUNDKIT_MIX_RATE / 10), 0);
  EXPECT_EQ(PopSyncMarker(), 4);
  EXPECT_EQ(midiState.voices[0].active, 1);
  // The stop runs first; KillMidi silences what still sounds.
  ASSERT_EQ(Load("StopMidi() KillMidi() KillIns()"), 1);
  // Counted after Load, so that only what the three commands free enters the difference.
  int32_t heapBefore = StackHeapUsedCount();
  StartUp();
  EXPECT_TRUE(Exceptions().empty());
  EXPECT_EQ(midiState.voices[0].active, 0);
  EXPECT_EQ(musicRecord.songLoaded, 0);
  EXPECT_EQ(musicRecord.bankLoaded, 0);
  EXPECT_EQ(StackHeapUsedCount(), heapBefore - 3);  // the track, the record and the sample data
  testing::internal::CaptureStdout();
  ReportOpenObjects();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(MusicCommandsTest, Messages) {
  struct Case {
    const char* script;
    const char* message;
    bool fillKit;
  };
  // The cases also fix the order of the checks: with neither file loaded StartMidi names the midi
  // file, and with a song present it names the ins file.
  const Case cases[] = {
      {"KillIns()", "KillIns: No ins file loaded!", false},
      {"StartMidi()", "StartMidi: No midi file loaded!", false},
      {"LoadMidi(song.mid) StartMidi()", "StartMidi: No ins file loaded!", false},
      {"StopMidi()", "StopMidi: Midi not playing!", false},
      {"KillMidi()", "KillMidi: No midi file loaded!", false},
      {"LoadMidi(song.mid) LoadIns(bank.ins) StartMidi() KillMidi()", "KillMidi: Stop midi first!", false},
      {"LoadMidi(song.mid) LoadIns(bank.ins) StartMidi() KillIns()", "KillIns: Stop midi before killing INS!",
       false},
      {"LoadMidi(missing.mid)", "Error loading 'missing.mid'!", false},
      {"LoadMidi(format1.mid)", "Error loading 'format1.mid'!", false},
      {"LoadIns(missing.ins)", "Error loading 'missing.ins'!", false},
      {"LoadIns(song.mid)", "Error loading 'song.mid'!", false},
      {"LoadIns(bank.ins)", "Error uploading sample! Out of soundcard memory?", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Fresh();
    if (c.fillKit) {  // no room left in the kit's sample table
      int16_t silence[4] = {};
      SampleHandle handle = 0;
      // Adds samples of four frames until the kit refuses one, so uploading the otherwise valid
      // bank has to fail.
      while (SoundKitAddSample(silence, SAMPLE_16BIT_MONO, 4, SAMPLE_NO_LOOP, 0, 0, &handle) == 0) {
      }
    }
    std::vector<std::string> exceptions = Run(c.script);
    // Exactly one: the commands ahead of the failing one must report nothing.
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0], c.message);
  }
}

// Beside the show's own message, a line on standard error names the file and what is wrong.
TEST_F(MusicCommandsTest, FailedLoadsNameTheFileAndTheReason) {
  // The sample width stays at the record's default. At 8 bits the same 400 bytes would be 400
  // frames and the loop 10..300 would fit.
  InsInstrumentData looped{InsDefaultRecord("pad"), std::vector<uint8_t>(400, 0)};
  looped.record.loopMode = 1;
  looped.record.loopStart = 10;
  looped.record.loopEnd = 300;  // 200 frames of 16 bits
  WriteFile("loop.ins", Text(InsEncodeBank({looped})));
  looped.record = InsDefaultRecord("p\x1b[2Jad");  // a name that would clear the terminal
  looped.record.loopMode = 1;
  looped.record.loopStart = 10;
  looped.record.loopEnd = 300;
  WriteFile("esc.ins", Text(InsEncodeBank({looped})));
  const struct {
    const char* script;
    const char* message;
    const char* fault;
  } cases[] = {
      {"LoadMidi(missing.mid)", "Error loading 'missing.mid'!", "velmora: missing.mid: not found\n"},
      {"LoadMidi(format1.mid)", "Error loading 'format1.mid'!",
       "velmora: format1.mid: not a format 0 MIDI file with one track (midiconv converts it)\n"},
      {"LoadMidi(nodivision.mid)", "Error loading 'nodivision.mid'!",
       "velmora: nodivision.mid: time division 0: it counts no ticks per quarter note\n"},
      {"LoadIns(song.mid)", "Error loading 'song.mid'!", "velmora: song.mid: not an INS bank\n"},
      {"LoadIns(loop.ins)", "Error uploading sample! Out of soundcard memory?",
       "velmora: loop.ins: instrument 0 ('pad'): loop 10..300 lies outside its sample of 200 frames (the "
       "show says "
       "\"Error uploading sample! Out of soundcard memory?\")\n"},
      {"LoadIns(esc.ins)", "Error uploading sample! Out of soundcard memory?",
       "velmora: esc.ins: instrument 0 ('p\\x1B[2Jad'): loop 10..300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Fresh();
    // Starts after Fresh, so only what loading and running the script prints is captured.
    testing::internal::CaptureStderr();
    std::vector<std::string> exceptions = Run(c.script);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0], c.message);
    // Searched for rather than compared whole, as the last case gives just the start of its line.
    EXPECT_NE(err.find(c.fault), std::string::npos) << err;
  }
}

}  // namespace
