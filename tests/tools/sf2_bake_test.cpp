// insbuild's baking of SoundFont presets into one sample, on small fonts the
// test writes: every layer at the key present, each layer's filter applied,
// the volume envelope ahead of a loop at the sustain level, linked left and
// right samples as a stereo sample. With TimGM6mb installed: held notes near
// FluidSynth's levels (written once by bench_soundfont_tones --reference),
// and songs that stay below full scale.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../sound/midi_test_util.h"
#include "core/stackheap.h"
#include "insbuild/description.h"
#include "insbuild/sf2_import.h"
#include "insbuild/tone_compare.h"
#include "lib/sf2_generators.h"
#include "lib/sf2_writer.h"
#include "midiconv/midi_merge.h"
#include "midiconv/song_info.h"
#include "platform/soundkit_testing.h"
#include "sound/clock.h"
#include "sound/song_check.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int RATE = 44100;

using Sample = Sf2OutSample;
using Zone = Sf2OutZone;
using Preset = Sf2OutPreset;

std::vector<uint8_t> Font(const std::vector<Sample>& samples, const std::vector<Preset>& presets) {
  return BuildSf2(samples, presets);
}

// `frames` of sines at the given frequencies (whole periods in `frames` when looped).
std::vector<int16_t> Tone(int frames, std::initializer_list<std::pair<double, double>> partials) {
  std::vector<int16_t> values(static_cast<size_t>(frames));
  for (int f = 0; f < frames; f++) {
    double v = 0;
    for (const auto& [hz, amplitude] : partials) v += amplitude * std::sin(2 * PI * hz * f / RATE);
    values[size_t(f)] = int16_t(std::lround(v));
  }
  return values;
}

// The level of one frequency in channel `channel` of frames [from, to) (Goertzel).
double Level(const std::vector<uint8_t>& sample, int channels, int channel, size_t from, size_t to,
             double hz) {
  double s1 = 0, s2 = 0, coefficient = 2 * std::cos(2 * PI * hz / RATE);
  for (size_t f = from; f < to; f++) {
    size_t at = 2 * (f * size_t(channels) + size_t(channel));
    double x = int16_t(sample[at] | sample[at + 1] << 8);
    double s0 = x + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return std::sqrt(s1 * s1 + s2 * s2 - coefficient * s1 * s2) / double(to - from);
}

int16_t ValueAt(const std::vector<uint8_t>& sample, size_t index) {
  return int16_t(sample[2 * index] | sample[2 * index + 1] << 8);
}

std::vector<InsInstrumentData> Import(const std::vector<uint8_t>& font, double gainDb = 0) {
  std::string path = WriteBytes("font.sf2", font), error;
  Sf2ImportOptions options;
  options.gainDb = gainDb;
  std::vector<InsInstrumentData> bank;
  EXPECT_TRUE(ImportSoundFont(path, options, &bank, &error)) << error;
  return bank;
}

// Two layers: a looping tone of 441 Hz with a partial at 11025 Hz behind a
// low-pass filter at 1 kHz, with an attack and a decay to a sustain 200 cB
// down; and a short tone of 2205 Hz without a loop that ends before the loop.
std::vector<uint8_t> TwoLayerFont(int16_t cutoffCents) {
  Sample held{"held", Tone(4000, {{441, 8000}, {11025, 8000}}), 1000, 4000};
  Sample strike{"strike", Tone(2205, {{2205, 8000}})};
  Zone heldZone = {{GEN_KEY_RANGE, 0x7F00}, {GEN_FILTER_CUTOFF, cutoffCents}, {GEN_ATTACK_VOL, -3986},
                   {GEN_DECAY_VOL, -2786},  {GEN_SUSTAIN_VOL, 200},           {GEN_SAMPLE_MODES, 1},
                   {GEN_SAMPLE_ID, 0}};
  Zone strikeZone = {{GEN_KEY_RANGE, 0x7F00}, {GEN_SAMPLE_ID, 1}};
  return Font({held, strike}, {{5, {heldZone, strikeZone}}});
}

TEST(Sf2BakeTest, BothLayersWithTheFilterAndTheEnvelopeAheadOfTheLoop) {
  InTempDir inTemp;
  // 8321 cents above 8.176 Hz is 1 kHz; 13500 leaves the filter open.
  std::vector<InsInstrumentData> filtered = Import(TwoLayerFont(8321)), open = Import(TwoLayerFont(13500));
  ASSERT_EQ(filtered.size(), 1u);
  ASSERT_EQ(open.size(), 1u);
  const InsRecord& r = filtered[0].record;
  const std::vector<uint8_t>& s = filtered[0].sample;
  EXPECT_EQ(r.program, 5);
  EXPECT_EQ(r.stereo, 0);
  EXPECT_EQ(r.baseRate, int32_t(std::lround(RATE * std::pow(2.0, 9 / 12.0))));  // key 60 at 44100 Hz
  EXPECT_EQ(r.decayStep, 0.0f);
  EXPECT_EQ(r.envelopeMode, INS_ENVELOPE_FROM_NOTE_OFF);
  ASSERT_EQ(r.loopMode, 1);
  // The loop keeps the held layer's 3000 frames (30 periods of 441 Hz) and
  // starts once the envelope has settled: 0.1 s attack, then 0.2 s x 20 %.
  EXPECT_EQ(r.loopEnd - r.loopStart, 3000);
  EXPECT_GE(r.loopStart, int32_t(0.14 * RATE));
  EXPECT_EQ(size_t(r.loopEnd) * 2, s.size());

  // Windows of whole periods of every tone: 900 frames at the attack's end
  // (the peak), 3000 in the loop.
  const size_t peak = size_t(0.09 * RATE), loop = size_t(r.loopStart);
  auto at = [&](const std::vector<uint8_t>& sample, size_t from, size_t frames, double hz) {
    return Level(sample, 1, 0, from, from + frames, hz);
  };
  // The strike sounds at the start beside the held tone; the loop holds the
  // held tone alone, at the sustain level: 960 cB x 20 % below its peak.
  EXPECT_GT(at(s, 0, 900, 2205), 2000);
  EXPECT_GT(at(s, peak, 900, 441), 2000);
  EXPECT_LT(at(s, loop, 3000, 2205), 5);
  EXPECT_NEAR(at(s, loop, 3000, 441) / at(s, peak, 900, 441), std::pow(10.0, -192.0 / 200), 0.02);
  // Attack: the first 900 frames are far below its end.
  EXPECT_LT(at(s, 0, 900, 441) * 4, at(s, peak, 900, 441));

  // The filter takes the 11025 Hz partial down by 30 dB and more; the open one keeps it.
  const std::vector<uint8_t>& o = open[0].sample;
  EXPECT_GT(at(o, peak, 900, 11025), 2000);
  EXPECT_LT(at(s, peak, 900, 11025), at(o, peak, 900, 11025) / 30);
  EXPECT_NEAR(at(s, peak, 900, 441) / at(o, peak, 900, 441), 1, 0.1);

  // The seam: the step from the loop's last frame to its first is no larger
  // than the tone's own steps.
  int maxStep = 0;
  for (size_t f = loop + 1; f < size_t(r.loopEnd); f++)
    maxStep = std::max(maxStep, std::abs(ValueAt(s, f) - ValueAt(s, f - 1)));
  EXPECT_LE(std::abs(ValueAt(s, loop) - ValueAt(s, size_t(r.loopEnd) - 1)), maxStep + 2);
}

TEST(Sf2BakeTest, LinkedLeftAndRightMakeAStereoSampleAndGainScales) {
  InTempDir inTemp;
  Sample left{"left", Tone(4400, {{441, 8000}}), 0, 4400, 1, 4};
  Sample right{"right", Tone(4400, {{882, 8000}}), 0, 4400, 0, 2};
  Sample alone{"alone", Tone(4400, {{441, 8000}}), 0, 4400, 0, 4};  // a left sample without its right
  Zone l = {{GEN_PAN, -500}, {GEN_SAMPLE_MODES, 1}, {GEN_SAMPLE_ID, 0}};
  Zone r = {{GEN_PAN, 500}, {GEN_SAMPLE_MODES, 1}, {GEN_SAMPLE_ID, 1}};
  Zone a = {{GEN_SAMPLE_MODES, 1}, {GEN_SAMPLE_ID, 2}};
  std::vector<uint8_t> font = Font({left, right, alone}, {{0, {l, r}}, {1, {a}}});
  std::vector<InsInstrumentData> bank = Import(font), quieter = Import(font, -6);
  ASSERT_EQ(bank.size(), 2u);
  const std::vector<uint8_t>& s = bank[0].sample;
  ASSERT_EQ(bank[0].record.stereo, 1);
  EXPECT_EQ(bank[1].record.stereo, 0);
  // The loop holds 44 periods of one tone and 88 of the other; a side
  // panned hard left is 3 dB above the middle's level (8000 / 2 x 1.414).
  const size_t from = size_t(bank[0].record.loopStart), to = size_t(bank[0].record.loopEnd);
  ASSERT_EQ(to - from, 4400u);
  EXPECT_NEAR(Level(s, 2, 0, from, to, 441), 5657, 100);
  EXPECT_LT(Level(s, 2, 0, from, to, 882), 5);
  EXPECT_NEAR(Level(s, 2, 1, from, to, 882), 5657, 100);
  EXPECT_LT(Level(s, 2, 1, from, to, 441), 5);
  EXPECT_NEAR(Level(quieter[0].sample, 2, 0, from, to, 441) / Level(s, 2, 0, from, to, 441), 0.501, 0.01);
}

// A layer tuned ten octaves down beside one at the key: the sample without a
// loop ends after 30 s instead of the slow layer's hour and a half.
TEST(Sf2BakeTest, ALayerTunedFarDownDoesNotLengthenTheSampleWithoutEnd) {
  InTempDir inTemp;
  Sample tone{"tone", Tone(220500, {{441, 8000}})};
  Zone atKey = {{GEN_SAMPLE_ID, 0}}, slow = {{GEN_COARSE_TUNE, -120}, {GEN_SAMPLE_ID, 0}};
  std::vector<InsInstrumentData> bank = Import(Font({tone}, {{0, {atKey, slow}}}));
  ASSERT_EQ(bank.size(), 1u);
  EXPECT_EQ(bank[0].record.loopMode, 0);
  EXPECT_LE(bank[0].sample.size() / 2, size_t(30 * RATE) + 1);
  EXPECT_GE(bank[0].sample.size() / 2, size_t(5 * RATE));  // the layer at the key is whole
}

// Tunings no sample can hold are refused by program, before any frame is
// baked: a loop repeating faster than the mixer's rate, a loop slowed so far
// that it would end minutes in, a rate beyond any number, and one so high that
// a layer's whole sample passes within one frame (stepping past its end).
TEST(Sf2BakeTest, LayersNoSampleCanHoldAreRefusedByProgram) {
  InTempDir inTemp;
  Sample shortLoop{"short", Tone(64, {{441, 8000}}), 8, 12};
  Sample longLoop{"long", Tone(4000, {{441, 8000}}), 1000, 4000};
  const Zone loopedUp = {{GEN_COARSE_TUNE, 120}, {GEN_SAMPLE_MODES, 1}, {GEN_SAMPLE_ID, 0}};
  const Zone loopedDown = {{GEN_COARSE_TUNE, -120}, {GEN_SAMPLE_MODES, 1}, {GEN_SAMPLE_ID, 1}};
  const Zone atKey = {{GEN_SAMPLE_ID, 0}};
  const Zone offTheScale = {{GEN_ROOT_KEY, 0}, {GEN_SCALE_TUNING, 32767}, {GEN_SAMPLE_ID, 0}};
  const Zone pastItsEnd = {
      {GEN_ROOT_KEY, 0}, {GEN_SCALE_TUNING, 2000}, {GEN_SAMPLE_ID, 0}};  // a hundred octaves up
  const struct {
    std::vector<Zone> zones;
    const char* error;
  } cases[] = {
      {{loopedUp}, "program 7 loops faster than a sample at the mixer's rate can repeat"},
      {{loopedDown, atKey}, "program 7 has a loop that would end more than 30 s into its sample"},
      {{offTheScale}, "program 7 is tuned beyond any playable rate"},
      {{pastItsEnd, atKey}, "program 7 is tuned beyond any playable rate"},
  };
  for (const auto& c : cases) {
    std::string path = WriteBytes("font.sf2", Font({shortLoop, longLoop}, {{7, c.zones}})), error;
    std::vector<InsInstrumentData> bank;
    EXPECT_FALSE(ImportSoundFont(path, Sf2ImportOptions{}, &bank, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(bank.empty());
  }
}

const char* TIMGM6MB = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// A clean sound kit, sound state and StackHeap for a rendering.
void FreshSound() {
  SoundStateReset();
  SoundKitReset();
  MidiStateReset();
  StackHeapReset();
}

TEST(Sf2BakeTest, HeldNotesStayNearTheFontsLevels) {
  if (!std::ifstream(TIMGM6MB)) GTEST_SKIP() << "TimGM6mb is not installed";
  std::ifstream file(std::string(VELMORA_SOURCE_DIR) + "/tests/tools/soundfont_tones.txt");
  std::stringstream text;
  text << file.rdbuf();
  std::vector<int> programs;
  ToneLevels reference;
  ASSERT_TRUE(ParseToneLevels(text.str(), &programs, &reference));
  InTempDir inTemp;
  Sf2ImportOptions options;
  options.programs = programs;
  std::vector<InsInstrumentData> bank;
  std::string error;
  ASSERT_TRUE(ImportSoundFont(TIMGM6MB, options, &bank, &error)) << error;
  const std::string bankFile = TempFile("tones.ins"),
                    songFile = WriteBytes("tones.mid", ToneTourSong(programs));
  ASSERT_TRUE(InsWriteBank(bankFile.c_str(), bank, &error)) << error;
  FreshSound();
  std::vector<int16_t> ours;
  ASSERT_TRUE(RenderSong(
      {songFile.c_str(), bankFile.c_str(), double(programs.size()) * TONE_SPACING_SECONDS + 1, TONE_TEMPO},
      &ours, &error))
      << error;
  const ToneLevels levels = MeasureTones(ours, programs.size());
  for (size_t t = 0; t < programs.size(); t++) {
    const ToneVerdict v = CompareTone(levels, reference, t);
    EXPECT_TRUE(v.levels) << "program " << programs[t] << ": " << v.worstDecibels << " dB at "
                          << v.worstSecond << " s";
    EXPECT_TRUE(v.jumps) << "program " << programs[t] << ": " << v.strayJumps << " jumps";
  }
}

// Dense songs through a bank at insbuild's level, with all 32 voices: not
// one sample at full scale.
TEST(Sf2BakeTest, SongsStayBelowFullScale) {
  if (!std::ifstream(TIMGM6MB)) GTEST_SKIP() << "TimGM6mb is not installed";
  const std::string songs[] = {std::string(VELMORA_TESTDATA_DIR) + "/midi/MainTheme.mid",
                               "/usr/share/games/openttd/baseset/openmsx/keep_on_rolling.mid"};
  int played = 0;
  for (const std::string& path : songs) {
    const std::vector<uint8_t> original = ReadBytes(path);
    if (original.empty()) continue;
    SCOPED_TRACE(path);
    InTempDir inTemp;
    std::vector<uint8_t> song;
    MidiMergeStats stats{};
    std::string error;
    ASSERT_TRUE(MergeToFormat0(original, {}, 0, &song, &stats, &error, MissingTempo::INSERT_STANDARD))
        << error;
    SongInfo info;
    ASSERT_TRUE(DescribeSong(song, &info, &error)) << error;
    const std::string songFile = WriteBytes("dense.mid", song), bankFile = TempFile("dense.ins");
    FreshSound();
    SongUse use;
    ASSERT_EQ(ReadSongUse(songFile.c_str(), &use), 1);
    Sf2ImportOptions options;
    for (int p = 0; p < 128; p++)
      if (use.programs[p]) options.programs.push_back(p);
    std::vector<InsInstrumentData> bank;
    ASSERT_TRUE(ImportSoundFont(TIMGM6MB, options, &bank, &error)) << error;
    ASSERT_TRUE(InsWriteBank(bankFile.c_str(), bank, &error)) << error;
    FreshSound();
    std::vector<int16_t> audio;
    ASSERT_TRUE(RenderSong({songFile.c_str(), bankFile.c_str(), info.seconds + 2, 0}, &audio, &error))
        << error;
    ASSERT_GT(audio.size(), size_t(info.seconds * TONE_RATE));
    int peak = 0;
    for (int16_t v : audio) peak = std::max(peak, std::abs(int(v)));
    EXPECT_LT(peak, 32767);
    EXPECT_GT(peak, 1000);  // and the song did play
    played++;
  }
  if (played == 0) GTEST_SKIP() << "neither song is here";
}

}  // namespace

namespace {

// --programs all-used SONG.mid imports the programs whose notes the song
// sounds: the drum channel's and those of program changes with no note after
// them are left out.
TEST(Sf2BakeTest, ProgramsAllUsedTakesWhatTheSongSounds) {
  InTempDir inTemp;
  Sample tone{"tone", Tone(4400, {{441, 8000}}), 0, 4400};
  const Zone zone = {{GEN_SAMPLE_MODES, 1}, {GEN_SAMPLE_ID, 0}};
  const std::string font =
      WriteBytes("font.sf2", Font({tone}, {{0, {zone}}, {5, {zone}}, {7, {zone}}, {33, {zone}}}));
  const std::vector<uint8_t> track = {0,  0xC0, 5,  0,    0x90, 60,   100,  0,  0xC1, 33,   0,    0x91,
                                      64, 100,  0,  0xC9, 7,    0,    0x99, 36, 100,  0,    0xC2, 0,
                                      96, 0x80, 60, 0,    0,    0x81, 64,   0,  0xFF, 0x2F, 0};
  std::vector<uint8_t> song = {'M', 'T', 'h', 'd', 0,   0,   0,   6, 0, 0, 0,
                               1,   0,   96,  'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(track.size())};
  song.insert(song.end(), track.begin(), track.end());
  const std::string songPath = WriteBytes("song.mid", song);
  const std::string tool = std::string(VELMORA_BINARY_DIR) + "/tools/insbuild/insbuild";
  const std::string out = TempFile("used.ins"), log = TempFile("log.txt");
  ASSERT_EQ(std::system(
                (tool + " --soundfont " + font + " --programs all-used " + songPath + " " + out + " > " + log)
                    .c_str()),
            0);
  std::vector<uint8_t> text = ReadBytes(log);
  EXPECT_NE(std::string(text.begin(), text.end()).find("insbuild: wrote " + out + ": 2 instruments"),
            std::string::npos);
  const std::vector<uint8_t> bank = ReadBytes(out);
  ASSERT_GT(bank.size(), size_t(INS_HEADER_SIZE + 2 * INS_RECORD_SIZE));
  std::vector<int> programs;
  for (size_t at = INS_HEADER_SIZE; at + INS_RECORD_SIZE <= bank.size();) {
    InsRecord r;
    InsReadRecord(bank.data() + at, &r);
    programs.push_back(r.program);
    at += INS_RECORD_SIZE + size_t(r.sampleLength);
  }
  EXPECT_EQ(programs, (std::vector<int>{5, 33}));
  ASSERT_EQ(std::system((tool + " --soundfont " + font + " --programs 33 " + out + " > " + log).c_str()), 0);
  text = ReadBytes(log);
  EXPECT_NE(std::string(text.begin(), text.end()).find("insbuild: wrote " + out + ": 1 instrument, "),
            std::string::npos);
  const std::string silent = WriteBytes("silent.mid", std::vector<uint8_t>(song.begin(), song.begin() + 22));
  EXPECT_NE(std::system(
                (tool + " --soundfont " + font + " --programs all-used " + silent + " " + out + " 2> " + log)
                    .c_str()),
            0);
  text = ReadBytes(log);
  EXPECT_NE(std::string(text.begin(), text.end()).find("sounds no note outside channel 10"),
            std::string::npos);

  // A description's soundfont line takes the same, then its other words.
  auto describe = [&](const std::string& line, std::vector<InsInstrumentData>* bank, std::string* error) {
    const std::string desc = TempFile("used.txt");
    std::ofstream(desc) << "# the song's programs\n" << line << "\n";
    return BuildFromDescription(desc, bank, error) ? desc : "";
  };
  std::vector<InsInstrumentData> described;
  std::string error;
  ASSERT_NE(describe("soundfont " + font + " programs all-used " + songPath + " gain -6", &described, &error),
            "")
      << error;
  programs.clear();
  for (const InsInstrumentData& instrument : described) programs.push_back(instrument.record.program);
  EXPECT_EQ(programs, (std::vector<int>{5, 33}));
  described.clear();
  EXPECT_EQ(describe("soundfont " + font + " programs all-used " + silent, &described, &error), "");
  EXPECT_NE(error.find(":2: programs all-used: " + silent + " sounds no note outside channel 10"),
            std::string::npos)
      << error;
  EXPECT_EQ(describe("soundfont " + font + " programs all-used", &described, &error), "");
  EXPECT_NE(error.find(":2: programs all-used takes the song"), std::string::npos) << error;
  EXPECT_EQ(describe("soundfont " + font + " programs x", &described, &error), "");
  EXPECT_NE(error.find(":2: unexpected 'programs'"), std::string::npos) << error;
}

}  // namespace
