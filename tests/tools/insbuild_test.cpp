// insbuild: banks from a text description with WAV samples, the import of a
// General MIDI SoundFont, errors with their line, and the command line.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "../sound/midi_test_util.h"
#include "insbuild/description.h"
#include "insbuild/sf2_import.h"
#include "sound/ins_format.h"

namespace {

// Banks are built both by calling the builder and importer directly and by running the finished
// tool through the shell. Inputs are generated at run time: Wav makes the sample bytes, WriteText
// stores a description, and the returned paths go into further descriptions or command lines. Each
// test that writes files declares an InTempDir before its first write. Successful builds are
// checked field by field, failures by the error text. The tuning test alone reads a font installed
// on the machine.
const char* SOUND_FONT = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// An 8-bit mono PCM WAV of `frames` frames at `rate`.
std::vector<uint8_t> Wav(int32_t rate, int frames) {
  // Shifting the value out byte by byte gives the little-endian order RIFF needs, whatever the
  // byte order of the host.
  auto u32 = [](std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; i++) b.push_back(uint8_t(v >> (8 * i)));
  };
  std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
  // The 36 counts what follows the size field besides samples: 4 for WAVE, 24 for the fmt chunk
  // and 8 for the data chunk's header. Callers pass even frame counts, so the data chunk needs no
  // pad byte.
  u32(b, 36 + frames);
  for (char c : std::string("WAVEfmt ")) b.push_back(uint8_t(c));
  u32(b, 16);
  b.insert(b.end(), {1, 0, 1, 0});
  u32(b, uint32_t(rate));
  // The second rate is the byte rate, equal to the sample rate because a mono 8-bit frame is one
  // byte.
  u32(b, uint32_t(rate));
  b.insert(b.end(), {1, 0, 8, 0, 'd', 'a', 't', 'a'});
  u32(b, uint32_t(frames));
  // 8-bit WAV samples are unsigned with silence at 128; the swing of 100 keeps them within
  // 28..228, so the cast never wraps.
  for (int f = 0; f < frames; f++) b.push_back(uint8_t(128 + 100 * std::sin(f * 0.1)));
  return b;
}

std::string WriteText(const char* name, const std::string& text) {
  return WriteBytes(name, std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(InsBuildTest, DescriptionToBank) {
  InTempDir inTemp;
  std::string wav = WriteBytes("tone.wav", Wav(22050, 2000));
  std::string text =
      "# two instruments from one sample\n"
      "instrument lead\n  sample " +
      wav +
      "\n  program 80\n  root 57   # an A an octave down\n"
      "  loop 100 1900\n  envelope note-off 0 0.1 0.2 0.3 0.4 1 1 0.5 0.5 0\n  decay 0.05\nend\n"
      "instrument plain\n  sample " +
      wav + "\n  rate 11025\nend\n";
  std::vector<InsInstrumentData> bank;
  std::string error;
  ASSERT_TRUE(BuildFromDescription(WriteText("bank.txt", text), &bank, &error)) << error;
  ASSERT_EQ(bank.size(), 2u);

  // Encoding and reading back checks the stored layout, including sampleLength, which is filled in
  // only at this stage.
  std::vector<uint8_t> bytes = InsEncodeBank(bank);
  ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 10), "PDMidiins2");
  EXPECT_EQ(InsGetInt(&bytes[INS_HEADER_COUNT]), 2);
  InsRecord lead, plain;
  InsReadRecord(&bytes[INS_HEADER_SIZE], &lead);
  // The first instrument's sample data sits between the two records: 2000 mono 8-bit frames, hence
  // 2000 bytes. Changing the length of the tone moves this offset.
  InsReadRecord(&bytes[INS_HEADER_SIZE + INS_RECORD_SIZE + 2000], &plain);
  EXPECT_STREQ(lead.name, "lead");
  EXPECT_EQ(lead.program, 80);
  EXPECT_EQ(lead.sampleLength, 2000);
  EXPECT_EQ(lead.bits, 8);
  EXPECT_EQ(lead.stereo, 0);
  EXPECT_EQ(lead.baseRate, 44100);  // root 57 at 22050 Hz sounds as note 69 at twice the rate
  EXPECT_EQ(lead.loopMode, 1);
  EXPECT_EQ(lead.loopStart, 100);
  EXPECT_EQ(lead.loopEnd, 1900);
  EXPECT_EQ(lead.envelopeMode, INS_ENVELOPE_FROM_NOTE_OFF);
  EXPECT_FLOAT_EQ(lead.times[4], 0.4f);
  EXPECT_FLOAT_EQ(lead.levels[2], 0.5f);
  EXPECT_FLOAT_EQ(lead.decayStep, 0.05f);
  EXPECT_EQ(plain.program, -1);
  // The rate statement overrides the 22050 Hz of the WAV.
  EXPECT_EQ(plain.baseRate, 11025);
  EXPECT_EQ(plain.loopMode, 0);
  EXPECT_EQ(plain.envelopeMode, 0);
}

TEST(InsBuildTest, DescriptionErrorsNameTheLine) {
  InTempDir inTemp;
  std::string wav = WriteBytes("tone.wav", Wav(22050, 100));
  WriteBytes("notwav.wav", {'x'});
  std::string silent = WriteBytes("empty.wav", Wav(22050, 0));
  struct Case {
    std::string text, message;
  };
  const Case cases[] = {
      {"instrument a\n  sample " + wav + "\n", "bad.txt:2: the last instrument has no end"},
      {"instrument a\n  sample " + wav + "\n  loop 50 500\nend\n",
       "bad.txt:4: loop end beyond the sample's 100 frames"},
      {"instrument a\n  program 200\nend\n", "bad.txt:2: program takes a MIDI program 0..127 (-1: none)"},
      {"instrument a\n  envelope note-on 0 0.1 0.2 0.3\nend\n",
       "bad.txt:2: envelope takes note-on or note-off, five times T0..T4 in seconds and five levels L0..L4 "
       "0..1"},
      {"instrument a\n  volume 3\nend\n",
       "bad.txt:2: unknown statement 'volume' (an instrument holds sample, program, root, rate, loop, "
       "envelope, "
       "decay, end)"},
      {"instrument a\nend\n", "bad.txt:2: instrument without a sample"},
      {"instrument a\n  sample " + silent + "\nend\n", "bad.txt:3: the sample has no frames"},
      {"\nprogram 3\n", "bad.txt:2: 'program' outside an instrument"},
      {"instrument a\n  sample " + TempFile("notwav.wav") + "\nend\n", "not a WAV file"},
      {"instrument a\n  envelope note-off 0 0.3 0.2 0.3 0.4 1 1 1 1 0\nend\n",
       "bad.txt:2: envelope times must not decrease"},
      {"soundfont " + wav + "\n", "bad.txt:1: " + wav + ": not a SoundFont 2 file"},
  };
  for (const Case& c : cases) {
    std::vector<InsInstrumentData> bank;
    std::string error;
    EXPECT_FALSE(BuildFromDescription(WriteText("bad.txt", c.text), &bank, &error));
    // A substring search, because the message carries the full path of the temporary file ahead of
    // the expected text.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(InsBuildTest, SoundFontProgramsAreInTune) {
  if (!std::ifstream(SOUND_FONT)) GTEST_SKIP() << "no General MIDI SoundFont installed";
  Sf2ImportOptions options;
  options.programs = {0, 80, 81};
  std::vector<InsInstrumentData> bank;
  std::string error;
  ASSERT_TRUE(ImportSoundFont(SOUND_FONT, options, &bank, &error)) << error;
  ASSERT_EQ(bank.size(), 3u);
  for (const InsInstrumentData& instrument : bank) {
    const InsRecord& r = instrument.record;
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.sampleLength, 0);  // set when written
    EXPECT_GT(instrument.sample.size(), 0u);
    EXPECT_EQ(r.bits, 16);
    EXPECT_EQ(r.envelopeMode, INS_ENVELOPE_FROM_NOTE_OFF);
    EXPECT_GT(r.times[4], 0.0f);
    // Two bytes per 16-bit mono frame.
    int32_t frames = int32_t(instrument.sample.size() / 2);
    if (r.loopMode) {
      EXPECT_LT(r.loopStart, r.loopEnd);
      // loopEnd is exclusive, so it may equal the frame count.
      EXPECT_LE(r.loopEnd, frames);
    }
  }
  EXPECT_EQ(bank[0].record.program, 0);
  // The square and sawtooth leads loop over whole periods of their waveform:
  // at baseRate, the rate of note 69, the loop must hold whole periods of 440 Hz.
  for (int i : {1, 2}) {
    const InsRecord& r = bank[i].record;
    ASSERT_EQ(r.loopMode, 1);
    double periods = double(r.loopEnd - r.loopStart) * 440.0 / r.baseRate;
    // Without this lower bound a far too short loop would pass the next check: one frame at 44100
    // Hz is about 0.01 periods, which is within 0.02 of zero.
    EXPECT_GE(periods, 0.99);
    EXPECT_NEAR(periods, std::round(periods), 0.02) << r.name << " loop " << r.loopEnd - r.loopStart;
  }
}

TEST(InsBuildTest, BrokenSoundFontsAreRefusedWithTheirFault) {
  InTempDir inTemp;
  struct Case {
    std::vector<uint8_t> bytes;
    const char* message;
  };
  // The RIFF size must cover at least the four bytes of the form type, so 0 and 2 fail at once. A
  // size of 4 is consistent but leaves no chunks, which takes the import on to the check for
  // missing ones.
  const Case cases[] = {
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 's', 'f', 'b', 'k'}, "RIFF size"},
      {{'R', 'I', 'F', 'F', 2, 0, 0, 0, 's', 'f', 'b', 'k', 'L', 'I', 'S', 'T', 0, 0, 0, 0}, "RIFF size"},
      {{'R', 'I', 'F', 'F', 4, 0, 0, 0, 's', 'f', 'b', 'k'},
       "chunk of the sample data or the preset data is missing"},
  };
  for (const Case& c : cases) {
    std::vector<InsInstrumentData> bank;
    std::string error;
    EXPECT_FALSE(ImportSoundFont(WriteBytes("bad.sf2", c.bytes), Sf2ImportOptions{}, &bank, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(InsBuildTest, CommandLine) {
  InTempDir inTemp;
  const std::string tool = std::string(VELMORA_BINARY_DIR) + "/tools/insbuild/insbuild";
  EXPECT_EQ(std::system((tool + " --help > /dev/null").c_str()), 0);
  std::string bad = WriteText("bad.txt", "instrument\n");
  std::string log = TempFile("log.txt");
  EXPECT_NE(std::system((tool + " " + bad + " " + TempFile("out.ins") + " 2> " + log).c_str()), 0);
  std::vector<uint8_t> text = ReadBytes(log);
  EXPECT_NE(
      std::string(text.begin(), text.end()).find("insbuild: " + bad + ":1: the last instrument has no end"),
      std::string::npos);
  // One value above the range, one below it and one with trailing characters. The font any.sf2 is
  // never created, yet the exact comparison allows only the key message, so the key has to be
  // rejected before a missing font is reported. Each run's redirection overwrites the log, so
  // earlier output cannot mix in.
  for (const char* key : {"200", "-1", "6x"}) {
    EXPECT_NE(
        std::system(
            (tool + " --soundfont any.sf2 --key " + key + " " + TempFile("out.ins") + " 2> " + log).c_str()),
        0);
    text = ReadBytes(log);
    EXPECT_EQ(std::string(text.begin(), text.end()),
              std::string("insbuild: --key: expected a note 0..127 or PROGRAM=NOTE, got '") + key + "'\n");
  }
}

}  // namespace
