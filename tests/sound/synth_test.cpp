// The synthesizer and INS banks: note rates, bends, voice allocation, pedal,
// decay, envelopes (measured on the offline device's output), bank loading
// and release, and the MIDI error texts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "midi_test_util.h"
#include "sound/clock.h"
#include "sound/ins_bank.h"
#include "sound/sequencer.h"
#include "sound_test_env.h"

namespace {

class SynthTest : public SoundTestBase {
 protected:
  void SetUp() override {
    SoundTestBase::SetUp();
    StackHeapReset();
    MidiStateReset();
    StartOffline();
  }
  void TearDown() override {
    if (midiState.instrumentCount) FreeIns();
    SoundTestBase::TearDown();
  }
  void LoadBank(const std::vector<InsInstrumentData>& instruments) {
    std::string error;
    std::string path = TempFile("bank.ins");
    ASSERT_TRUE(InsWriteBank(path.c_str(), instruments, &error)) << error;
    ASSERT_EQ(LoadInsBank(path.c_str()), 1);
  }
  int ActiveVoices() const {
    int count = 0;
    for (const Voice& voice : midiState.voices) count += voice.active;
    return count;
  }
  // Player-thread operations, run as the tick would: under the kit's lock.
  template <typename F>
  void Locked(F operation) {
    SoundKitGuard hold;
    operation();
  }
  InTempDir inTemp_;
};

TEST_F(SynthTest, NoteTableAndNoteRates) {
  EXPECT_EQ(midiState.noteTable[20], 0);
  EXPECT_EQ(midiState.noteTable[21], 64);
  EXPECT_EQ(midiState.noteTable[60], 608);
  EXPECT_EQ(midiState.noteTable[69], 1024);
  EXPECT_EQ(midiState.noteTable[127], 29192);
  EXPECT_EQ(NoteRate(22050, 69), 22050);
  EXPECT_EQ(NoteRate(22050, 81), 44100);
  EXPECT_EQ(NoteRate(22050, 57), 11025);
  EXPECT_EQ(NoteRate(22050, 20), 0);
  EXPECT_EQ(NoteRate(22050, 0), 0);
}

TEST_F(SynthTest, PitchBendFactors) {
  const int32_t rate = 44100;
  EXPECT_EQ(BentRate(rate, 8192), rate);
  EXPECT_NEAR(double(BentRate(rate, 16383)) / rate, 1.1224, 0.0001);
  EXPECT_NEAR(double(BentRate(rate, 0)) / rate, 0.8909, 0.0001);
  EXPECT_LT(BentRate(rate, 4096), rate);
  EXPECT_GT(BentRate(rate, 12288), rate);
}

TEST_F(SynthTest, ReStrikeReusesItsVoiceAndThe33rdNoteIsDropped) {
  LoadBank({ConstantInstrument(0, 22050)});
  Locked([] {
    for (int n = 0; n < 32; n++) AddMidiIns(n % 8, 30 + n, 40);  // channel 9 plays no notes
  });
  EXPECT_EQ(ActiveVoices(), 32);
  Locked([] { AddMidiIns(3, 33, 60); });  // the note already on voice 3
  EXPECT_EQ(ActiveVoices(), 32);
  EXPECT_EQ(midiState.voices[3].volume, 60);
  Locked([] { AddMidiIns(0, 100, 40); });
  for (const Voice& voice : midiState.voices) EXPECT_NE(voice.note, 100);
  Locked([] { StopMidiIns(5, 35); });
  EXPECT_EQ(midiState.voices[5].active, 0);
  Locked([] { AddMidiIns(0, 100, 40); });
  EXPECT_EQ(midiState.voices[5].active, 1);
  EXPECT_EQ(midiState.voices[5].note, 100);
  EXPECT_STREQ(MidiErrorText(), "");
}

TEST_F(SynthTest, PedalHoldsTheNoteOffUntilReleased) {
  LoadBank({ConstantInstrument(0, 22050)});
  Locked([] {
    AddMidiIns(2, 60, 50);
    AddMidiIns(2, 64, 50);
    midiState.channels[2].pedal = 1;
    StopMidiIns(2, 60);
  });
  EXPECT_EQ(midiState.voices[0].active, 1);
  EXPECT_EQ(midiState.voices[0].pedalHeld, 1);
  EXPECT_EQ(midiState.voices[1].pedalHeld, 0);
  Locked([] {
    midiState.channels[2].pedal = 0;
    PedalRelease(2);
  });
  EXPECT_EQ(midiState.voices[0].active, 0);
  EXPECT_EQ(midiState.voices[1].active, 1);
}

TEST_F(SynthTest, DecayRateFromDecayStep) {
  InsInstrumentData slow = ConstantInstrument(0, 22050), fast = ConstantInstrument(1, 22050);
  slow.record.decayStep = 1.5f;   // above a second: no decay
  fast.record.decayStep = 0.05f;  // 20 steps a second
  LoadBank({slow, fast});
  EXPECT_EQ(midiState.instruments[0].decayRate, 0);
  EXPECT_EQ(midiState.instruments[1].decayRate, 20);
  Locked([] {
    AddMidiIns(0, 60, 63);
    SetProgram(1, 1);
    AddMidiIns(1, 60, 63);
  });
  EXPECT_EQ(midiState.voices[0].decayPeriod, 0);
  EXPECT_EQ(midiState.voices[1].decayPeriod, 200 / 20);
  ASSERT_EQ(SoundKitOfflineMix(SOUNDKIT_MIX_RATE), 0);  // one second: 200 ticks
  EXPECT_EQ(midiState.voices[0].volume, 63);
  EXPECT_EQ(midiState.voices[1].volume, 63 - 20);
  // At 800 song ticks a second the tick comes every 4 of them: still 20 steps
  // a second, and baseVolume falls by the divider at each step.
  Locked([] {
    midiState.division = 800;
    SetMidiTempo(1000000);
    AddMidiIns(1, 62, 63);
  });
  ASSERT_EQ(soundState.tickDivider, 4);
  EXPECT_EQ(midiState.voices[2].decayPeriod, 800 / 20);
  ASSERT_EQ(SoundKitOfflineMix(SOUNDKIT_MIX_RATE), 0);
  EXPECT_EQ(midiState.voices[2].volume, 63 - 20);
  EXPECT_EQ(midiState.voices[2].baseVolume, 63 - 20 * 4);
}

// Mean absolute value of one channel of the WAV (0 left, 1 right) over [from, to) seconds.
double Level(const std::vector<uint8_t>& wav, double from, double to, int channel = 0) {
  size_t first = size_t(from * SOUNDKIT_MIX_RATE), last = size_t(to * SOUNDKIT_MIX_RATE);
  double sum = 0;
  for (size_t f = first; f < last; f++) {
    size_t at = 44 + f * 4 + 2 * size_t(channel);
    if (at + 1 >= wav.size()) return -1;
    sum += std::fabs(double(int16_t(wav[at] | wav[at + 1] << 8)));
  }
  return sum / double(last - first);
}

void SetEnvelope(InsRecord& record, int32_t mode, const float (&times)[5], const float (&levels)[5]) {
  record.envelopeMode = mode;
  std::memcpy(record.times, times, sizeof times);
  std::memcpy(record.levels, levels, sizeof levels);
}

TEST_F(SynthTest, EnvelopeFromNoteOffOnTheOfflineOutput) {
  InsInstrumentData instrument = ConstantInstrument(0, 44100);
  SetEnvelope(instrument.record, 2, {0, 0.1f, 0.2f, 0.3f, 0.4f}, {1, 1, 0.5f, 0.5f, 0});
  LoadBank({instrument});
  EXPECT_EQ(midiState.instruments[0].envelopeLength, 80);  // 0.4 s at 200 ticks per second
  EXPECT_EQ(midiState.instruments[0].envelopeMode, 2);
  Locked([] { AddMidiIns(0, 69, 63); });
  ASSERT_EQ(SoundKitOfflineMix(SOUNDKIT_MIX_RATE / 5), 0);  // held 0.2 s
  Locked([] { StopMidiIns(0, 69); });
  EXPECT_EQ(midiState.voices[0].state, VOICE_ENVELOPE);
  ASSERT_EQ(SoundKitOfflineMix(SOUNDKIT_MIX_RATE), 0);
  EXPECT_EQ(midiState.voices[0].active, 0);
  FreeIns();
  SoundShutdown();  // finishes the WAV file
  std::vector<uint8_t> wav = ReadBytes(wavPath_);
  const double off = 0.2;
  double full = Level(wav, 0.1, 0.2);
  ASSERT_GT(full, 1000);
  // Entry j of the envelope sounds through the tick period after the j-th tick
  // that follows the note off (past the mixer's short gain ramp).
  struct Point {
    int entry;
    double ratio;
  };
  const Point points[] = {
      {10, 1.0},        // kept for 0.1 s
      {30, 47.0 / 63},  // halfway down the first 32 steps
      {50, 31.0 / 63},  // holds 32 steps down
      {70, 15.0 / 63},  // halfway down the next 32
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.entry);
    double from = off + (p.entry + 1) / 200.0 + 0.0015, to = off + (p.entry + 2) / 200.0;
    EXPECT_NEAR(Level(wav, from, to) / full, p.ratio, 0.01);
  }
  EXPECT_EQ(Level(wav, off + 0.41, off + 0.6), 0.0);  // stopped 0.4 s after note off
}

TEST_F(SynthTest, EnvelopeFromNoteOnEndsTheVoice) {
  InsInstrumentData instrument = ConstantInstrument(0, 22050);
  SetEnvelope(instrument.record, 1, {0, 0.05f, 0.1f, 0.15f, 0.2f}, {0.5f, 1, 1, 1, 0});
  LoadBank({instrument});
  EXPECT_EQ(midiState.instruments[0].envelope[0], -32);
  Locked([] { AddMidiIns(0, 60, 60); });
  EXPECT_EQ(midiState.voices[0].volume, 60 - 32);
  Locked([] { StopMidiIns(0, 60); });  // the envelope runs on regardless
  EXPECT_EQ(midiState.voices[0].active, 1);
  ASSERT_EQ(SoundKitOfflineMix(SOUNDKIT_MIX_RATE / 4), 0);
  EXPECT_EQ(midiState.voices[0].active, 0);
}

TEST_F(SynthTest, EnvelopeTimesOutOfOrderStayInsideTheTable) {
  InsRecord record = InsDefaultRecord("odd");
  SetEnvelope(record, 2, {0, 0.3f, 0.1f, 0.5f, 0.2f}, {1, 0, 1, 0, 1});
  int32_t entries[41];
  entries[40] = 12345;
  EXPECT_EQ(BuildEnvelope(record, 200, entries, 40), 40);
  EXPECT_EQ(entries[40], 12345);
}

TEST_F(SynthTest, BankLoadFailuresAndRelease) {
  InsInstrumentData a = ConstantInstrument(3, 22050), b = ConstantInstrument(3, 11025);
  std::vector<uint8_t> good = InsEncodeBank({a, b});
  std::vector<uint8_t> badMagic = good, tooMany = good, cut(good.begin(), good.end() - 10);
  badMagic[0] = 'X';
  tooMany[16] = 1;
  tooMany[17] = 1;                // 257
  InsInstrumentData endless = a;  // an envelope of more than 2^30 entries at 200 ticks a second
  SetEnvelope(endless.record, 2, {0, 1, 2, 3, 5.38e6f}, {1, 1, 1, 1, 0});
  std::vector<uint8_t> hugeEnvelope = InsEncodeBank({endless});
  for (auto* bytes : {&badMagic, &tooMany, &cut, &hugeEnvelope}) {
    EXPECT_EQ(LoadInsBank(WriteBytes("bad.ins", *bytes).c_str()), 0);
    EXPECT_EQ(midiState.uploadFailed, 0);
    FreeIns();
  }
  EXPECT_EQ(LoadInsBank(TempFile("none.ins").c_str()), 0);
  int32_t before = StackHeapUsedCount();
  ASSERT_EQ(LoadInsBank(WriteBytes("good.ins", good).c_str()), 1);
  EXPECT_EQ(midiState.instrumentCount, 2);
  EXPECT_EQ(midiState.programMap[3], 1);  // the later instrument wins
  EXPECT_EQ(midiState.programMap[0], 0);
  EXPECT_EQ(midiState.drumMap[0], -1);
  Locked([] { AddMidiIns(0, 60, 40); });
  FreeIns();
  EXPECT_EQ(StackHeapUsedCount(), before);
  EXPECT_EQ(ActiveVoices(), 0);  // nothing sounds from a released bank
}

TEST_F(SynthTest, SampleFormatsAndPitchBendHeardOnTheOfflineOutput) {
  // Each case plays 2205 frames once, 0.1 s at 22050 Hz unless the bend of 0
  // stretches it by 1 / 0.8909; a misread format changes the length.
  struct Case {
    uint8_t bits, stereo;
    int bend;  // -1: none
  };
  const Case cases[] = {{8, 0, -1}, {16, 0, -1}, {8, 1, -1}, {16, 1, -1}, {16, 0, 0}};
  const double period = 0.25;
  for (const Case& c : cases) {
    InsInstrumentData instrument{InsDefaultRecord("once"), {}};
    instrument.record.program = 0;
    instrument.record.bits = c.bits;
    instrument.record.stereo = c.stereo;
    size_t bytes = 2205 * (c.bits / 8) * (c.stereo ? 2 : 1);
    for (size_t i = 0; i < bytes; i++)
      instrument.sample.push_back(c.bits == 8 ? 0xC0 : (i % 2 ? 0x40 : 0x00));
    LoadBank({instrument});
    Locked([&c] {
      AddMidiIns(0, 69, 63);
      if (c.bend >= 0) PitchChange(0, c.bend);
    });
    ASSERT_EQ(SoundKitOfflineMix(int32_t(SOUNDKIT_MIX_RATE * period)), 0);
    FreeIns();
  }
  SoundShutdown();  // finishes the WAV file
  std::vector<uint8_t> wav = ReadBytes(wavPath_);
  for (size_t i = 0; i < std::size(cases); i++) {
    SCOPED_TRACE(i);
    double start = period * double(i), end = cases[i].bend >= 0 ? 0.1 / 0.8909 : 0.1;
    EXPECT_GT(Level(wav, start + end - 0.01, start + end - 0.003), 1000);  // sounds to its end
    EXPECT_EQ(Level(wav, start + end + 0.003, start + period), 0);
  }
}

TEST_F(SynthTest, MalformedBanksAndMissingBanksPlayNothingWrong) {
  Locked([] { AddMidiIns(0, 60, 40); });  // no bank: the note is dropped
  EXPECT_EQ(ActiveVoices(), 0);
  std::vector<uint8_t> negative = InsEncodeBank({ConstantInstrument(0, 22050)});
  negative[19] = 0xFF;  // count -16777215
  EXPECT_EQ(LoadInsBank(WriteBytes("negative.ins", negative).c_str()), 0);
  FreeIns();
  InsInstrumentData outside = ConstantInstrument(200, 11025), empty = ConstantInstrument(5, 22050);
  SetEnvelope(empty.record, 1, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0});
  LoadBank({ConstantInstrument(0, 22050), outside, empty});
  for (int p = 0; p < MIDI_PROGRAMS; p++) {
    EXPECT_EQ(midiState.programMap[p], p == 5 ? 2 : 0) << p;
    EXPECT_EQ(midiState.drumMap[p], -1) << p;
  }
  EXPECT_EQ(midiState.instruments[2].envelopeLength, 0);
  Locked([] {
    SetProgram(0, 5);
    AddMidiIns(0, 60, 40);  // an empty note-on envelope: starts at its velocity, ends at the next tick
  });
  EXPECT_EQ(midiState.voices[0].volume, 40);
  ASSERT_EQ(SoundKitOfflineMix(SOUNDKIT_MIX_RATE / 100), 0);
  EXPECT_EQ(ActiveVoices(), 0);
  EXPECT_STREQ(MidiErrorText(), "");
}

TEST_F(SynthTest, NoteOperationErrorTexts) {
  InsInstrumentData fromNoteOn = ConstantInstrument(1, 22050);
  SetEnvelope(fromNoteOn.record, 1, {0, 0.1f, 0.2f, 0.3f, 0.4f}, {1, 1, 1, 1, 0});
  LoadBank({ConstantInstrument(0, 22050), fromNoteOn});
  struct Case {
    void (*operation)();
    const char* text;
  };
  const Case cases[] = {
      {[] { SetProgram(0, 128); }, "wrong program in SetProgram!"},
      {[] { SetProgram(16, 1); }, "wrong chan in SetProgram!"},
      {[] { AddMidiIns(16, 60, 10); }, "wrong chan in AddMidiIns!"},
      {[] { StopMidiIns(-1, 60); }, "wrong chan in StopMidiIns!"},
      {[] { PedalRelease(16); }, "wrong chan in StopMidiIns!"},
      {[] { PitchChange(16, 0); }, "wrong chan in PitchChange!"},
      {[] { PanChange(16, 0); }, "wrong chan in PanChange!"},
      {[] { PanChange(0, 128); }, "wrong pan in PanChange!"},
      // A held note whose channel has since changed to a program with a note-on envelope.
      {[] {
         SetProgram(3, 0);
         AddMidiIns(3, 60, 10);
         SetProgram(3, 1);
         StopMidiIns(3, 60);
       },
       "impossible case!"},
  };
  for (const Case& c : cases) {
    midiState.errorText[0] = '\0';
    midiState.playing = 1;
    Locked(c.operation);
    EXPECT_STREQ(MidiErrorText(), c.text);
    EXPECT_EQ(midiState.playing.load(), 0);
  }
  midiState.errorText[0] = '\0';
  Locked([] {
    PanChange(9, 200);  // the drum channel is never looked at
    PitchChange(9, 0);
    AddMidiIns(9, 60, 10);
  });
  EXPECT_STREQ(MidiErrorText(), "");
}

TEST_F(SynthTest, PanAndProgramChanges) {
  // Program 7 plays 4410 frames once: 0.4 s at its rate of 11025 Hz for note 69.
  InsInstrumentData a = ConstantInstrument(0, 22050), b = ConstantInstrument(7, 11025, 12000, 4410);
  b.record.loopMode = 0;
  LoadBank({a, b});
  Locked([] {
    PanChange(4, 0);  // before the note: the note starts hard left
    SetProgram(4, 7);
    AddMidiIns(4, 69, 30);
  });
  EXPECT_EQ(midiState.channels[4].pan, 0);
  EXPECT_EQ(midiState.channels[4].program, 7);
  EXPECT_EQ(midiState.voices[0].channel, 4);
  ASSERT_EQ(SoundKitOfflineMix(SOUNDKIT_MIX_RATE / 5), 0);
  Locked([] { PanChange(4, 127); });  // while it sounds: hard right
  ASSERT_EQ(SoundKitOfflineMix(SOUNDKIT_MIX_RATE * 2 / 5), 0);
  EXPECT_STREQ(MidiErrorText(), "");
  FreeIns();
  SoundShutdown();  // finishes the WAV file
  std::vector<uint8_t> wav = ReadBytes(wavPath_);
  EXPECT_GT(Level(wav, 0.05, 0.15, 0), 1000);
  EXPECT_EQ(Level(wav, 0.05, 0.15, 1), 0);
  EXPECT_EQ(Level(wav, 0.25, 0.35, 0), 0);
  EXPECT_GT(Level(wav, 0.25, 0.39, 1), 1000);
  EXPECT_EQ(Level(wav, 0.41, 0.6, 1), 0);
}

}  // namespace
