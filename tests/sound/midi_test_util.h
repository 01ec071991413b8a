#pragma once
// Songs and banks for the MIDI tests: written with the project's own writers
// into the test's temporary folder, plus a recorder of the sequencer's events.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/stackheap.h"
#include "lib/ins_writer.h"
#include "lib/midi_writer.h"
#include "sound/midi_state.h"
#include "sound/synth.h"

// Names of the files a test made, removed when it leaves the temporary folder.
inline std::vector<std::string>& TempFiles() {
  static std::vector<std::string> names;
  return names;
}

// A file name in the temporary folder, unique per process (ctest runs tests
// in parallel there).
inline std::string TempFile(const char* name) {
  std::string path = "vm" + std::to_string(getpid()) + "_" + name;
  TempFiles().push_back(path);
  return path;
}

// The file layer takes names of at most 55 characters: tests work in the
// temporary folder and name their files relative to it.
class InTempDir {
 public:
  InTempDir() {
    char* cwd = getcwd(nullptr, 0);
    previous_ = cwd ? cwd : ".";
    std::free(cwd);
    EXPECT_EQ(chdir(::testing::TempDir().c_str()), 0);
  }
  ~InTempDir() {
    for (const std::string& name : TempFiles()) std::remove(name.c_str());
    TempFiles().clear();
    EXPECT_EQ(chdir(previous_.c_str()), 0);
  }

 private:
  std::string previous_;
};

inline std::string WriteBytes(const char* name, const std::vector<uint8_t>& bytes) {
  std::string path = TempFile(name);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  if (file) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  return path;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  int c;
  while ((c = std::fgetc(file)) != EOF) bytes.push_back(uint8_t(c));
  std::fclose(file);
  return bytes;
}

inline MidiOutEvent NoteOn(uint32_t tick, int channel, int note, int velocity = 100) {
  return {tick, {uint8_t(0x90 | channel), uint8_t(note), uint8_t(velocity)}};
}
inline MidiOutEvent NoteOff(uint32_t tick, int channel, int note) {
  return {tick, {uint8_t(0x80 | channel), uint8_t(note), 0}};
}
inline MidiOutEvent Tempo(uint32_t tick, uint32_t microseconds) {
  return {tick, MidiMetaBytes(
                    0x51, {uint8_t(microseconds >> 16), uint8_t(microseconds >> 8), uint8_t(microseconds)})};
}
inline MidiOutEvent Controller(uint32_t tick, int channel, int controller, int value) {
  return {tick, MidiControllerBytes(channel, controller, value)};
}

// One looping 16-bit mono instrument of constant value, note 69 at baseRate.
inline InsInstrumentData ConstantInstrument(int program, int32_t baseRate, int16_t value = 12000,
                                            int32_t frames = 1000) {
  InsInstrumentData instrument{InsDefaultRecord("constant"), {}};
  instrument.record.program = program;
  instrument.record.baseRate = baseRate;
  instrument.record.loopMode = 1;
  instrument.record.loopStart = 0;
  instrument.record.loopEnd = frames;
  for (int32_t f = 0; f < frames; f++) {
    instrument.sample.push_back(uint8_t(value & 0xFF));
    instrument.sample.push_back(uint8_t(uint16_t(value) >> 8));
  }
  return instrument;
}

// What the sequencer sent, with the sound tick it came in (1 = the first).
struct RecordedEvent {
  int kind;  // 0 note on, 1 note off, 2 pedal release, 3 program, 4 pitch, 5 pan
  int channel, a, b;
  int tick;
};

struct EventRecorder {
  static std::vector<RecordedEvent>& events() {
    static std::vector<RecordedEvent> list;
    return list;
  }
  static int& tick() {
    static int current = 0;
    return current;
  }
  // Voice updates and silence-all requests are counted, not listed with the events.
  static int& updates() {
    static int count = 0;
    return count;
  }
  static int& silences() {
    static int count = 0;
    return count;
  }
  static void Add(int kind, int channel, int a, int b) { events().push_back({kind, channel, a, b, tick()}); }
  static const MidiEventSink sink;
};

inline const MidiEventSink EventRecorder::sink = {
    .noteOn = [](int c, int n, int v) { Add(0, c, n, v); },
    .noteOff = [](int c, int n) { Add(1, c, n, 0); },
    .pedalRelease = [](int c) { Add(2, c, 0, 0); },
    .program = [](int c, int p) { Add(3, c, p, 0); },
    .pitch = [](int c, int b) { Add(4, c, b, 0); },
    .pan = [](int c, int p) { Add(5, c, p, 0); },
    .update = [] { ++updates(); },
    .silenceAll =
        [] {
          ++silences();
          return true;
        },
};
