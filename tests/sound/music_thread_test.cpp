// Song and bank commands on the main thread while the player thread ticks:
// run under ThreadSanitizer by scripts/test.sh.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "midi_test_util.h"
#include "sound/ins_bank.h"
#include "sound/player_thread.h"
#include "sound/sequencer.h"
#include "sound_test_env.h"

namespace {

class MusicThreadTest : public SoundTestBase {
 protected:
  void SetUp() override {
    SoundTestBase::SetUp();
    StackHeapReset();
    MidiStateReset();
    SoundKitRequestDevice(SOUND_DEVICE_SILENT);
    ASSERT_EQ(SoundStartup(), 1);
    ASSERT_TRUE(PlayThreadRunning());
  }
  InTempDir inTemp_;
};

TEST_F(MusicThreadTest, StartStopKillAndBankChangesWhileThePlayerTicks) {
  InsInstrumentData decaying = ConstantInstrument(0, 22050), released = ConstantInstrument(1, 22050);
  decaying.record.decayStep = 0.01f;
  released.record.envelopeMode = 2;
  released.record.times[4] = 0.05f;
  std::string bank = WriteBytes("bank.ins", InsEncodeBank({decaying, released}));
  // A dense song at 200 ticks a second: a note on or off on every tick, one marker.
  std::vector<MidiOutEvent> events = {Controller(0, 0, 13, 1), {0, {0xC1, 1}}};
  for (uint32_t t = 0; t < 400; t++) {
    events.push_back(NoteOn(t, t % 2, 40 + t % 40));
    events.push_back(NoteOff(t + 3, t % 2, 40 + t % 40));
  }
  std::string file = WriteBytes("dense.mid", MidiEncodeFormat0(200, events));
  ASSERT_EQ(LoadInsBank(bank.c_str()), 1);
  int32_t startTicks = TimerTicks();
  int markers = 0;
  for (int round = 0; round < 40; round++) {
    MidiSong song{};
    ASSERT_EQ(LoadMidiSong(&song, file.c_str()), MIDI_LOAD_OK);
    StartMidiSong(&song);
    std::this_thread::sleep_for(std::chrono::milliseconds(3 + round % 5));
    markers += PopSyncMarker();
    StopMidiSong();
    if (round % 10 == 9) {  // the bank goes while notes may still sound
      FreeIns();
      ASSERT_EQ(LoadInsBank(bank.c_str()), 1);
    }
    KillMidiSong(&song);
    for (const Voice& voice : midiState.voices) ASSERT_EQ(voice.active, 0);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  markers += PopSyncMarker() + PopSyncMarker();
  EXPECT_GT(markers, 0);
  EXPECT_GT(TimerTicks() - startTicks, 0);  // the player thread kept the clock going
  EXPECT_STREQ(MidiErrorText(), "");
  FreeIns();
}

}  // namespace
