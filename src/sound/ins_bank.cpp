/*
 * Turns a bank file into instruments held in midiState and takes them apart again. LoadInsBank
 * checks the header, then reads each record and its sample, uploads the sample to the sound kit,
 * builds the volume envelope and enters the instrument in programMap. instrumentCount also covers
 * a partly loaded instrument, so FreeIns can clean up after a failed load as well as a complete
 * one.
 */
#include "sound/ins_bank.h"

#include <cstring>

#include "core/fatal.h"
#include "core/file.h"
#include "core/fixmath.h"
#include "core/stackheap.h"
#include "sound/clock.h"
#include "sound/midi_state.h"
#include "sound/synth.h"

// Called twice for each envelope: once with null entries to get the length, then again to fill the
// block. Levels are interpolated linearly between neighbouring points. At 200 ticks per second, a
// fall from level 1.0 at 0 s to 0.0 at 0.5 s spans entries 0 to 99, and entry 50 is (-1 x 50 / 100
// + 1) x 64 - 64 = -32.
int32_t BuildEnvelope(const InsRecord& record, int32_t ticksPerSecond, int32_t* entries, int32_t capacity) {
  float tps = float(ticksPerSecond);
  int32_t length = TruncToInt(tps * record.times[INS_ENVELOPE_POINTS - 1]);
  if (length < 0) length = 0;
  if (!entries) return length;
  if (capacity > length) capacity = length;
  // Each segment leaves out its end tick, which the next one starts with. Two points on the same
  // tick give an empty segment, so the division by t1 - t0 is never reached with 0.
  for (int k = 0; k + 1 < INS_ENVELOPE_POINTS; k++) {
    int32_t t0 = TruncToInt(tps * record.times[k]);
    int32_t t1 = TruncToInt(tps * record.times[k + 1]);
    float l0 = record.levels[k];
    float step = record.levels[k + 1] - l0;
    // Entries outside 0..length-1 (times out of order) are not written.
    // Differences in 64 bits: a time that is not a number converts to -2^31.
    for (int32_t j = t0 < 0 ? 0 : t0; j < t1 && j < capacity; j++)
      entries[j] = TruncToInt((step * float(int64_t(j) - t0) / float(int64_t(t1) - t0) + l0) * 64.0f - 64.0f);
  }
  return length;
}

static int32_t SampleType(const InsRecord& record) {
  bool eight = record.bits == 8;
  if (record.stereo) return eight ? SAMPLE_8BIT_STEREO : SAMPLE_16BIT_STEREO;
  // Any bit depth other than 8 is taken as 16.
  return eight ? SAMPLE_8BIT_MONO : SAMPLE_16BIT_MONO;
}

static int32_t FrameBytes(int32_t type) {
  switch (type) {
    case SAMPLE_8BIT_MONO:
      return 1;
    case SAMPLE_16BIT_MONO:
    case SAMPLE_8BIT_STEREO:
      return 2;
    default:
      return 4;
  }
}

static bool UploadSample(Instrument& instrument) {
  const InsRecord& r = instrument.record;
  int32_t type = SampleType(r);
  // sampleLength is in bytes: 1000 bytes of 16-bit mono are 500 frames, and a trailing partial
  // frame is dropped.
  int32_t frames = r.sampleLength / FrameBytes(type);
  bool loops = r.loopMode == 1;
  return SoundKitAddSample(instrument.sampleData, type, frames, loops ? SAMPLE_LOOP : SAMPLE_NO_LOOP,
                           loops ? r.loopStart : 0, loops ? r.loopEnd : 0, &instrument.handle) == 0;
}

static bool BuildInstrumentEnvelope(Instrument& instrument) {
  const InsRecord& r = instrument.record;
  instrument.envelope = nullptr;
  instrument.envelopeLength = 0;
  instrument.envelopeMode = INS_ENVELOPE_NONE;
  if (r.envelopeMode == INS_ENVELOPE_NONE) return true;
  int32_t tps = soundState.ticksPerSecond;
  int32_t length = BuildEnvelope(r, tps, nullptr, 0);
  if (length > 0) {
    // More than the allocator can be asked for in one block: an allocation failure.
    int64_t bytes = int64_t(length) * int64_t(sizeof(int32_t));
    if (bytes > INT32_MAX) return false;
    instrument.envelope = static_cast<int32_t*>(pmalloc(int32_t(bytes)));
    if (!instrument.envelope) return false;
    // An offset of 0 is full level, so ticks that no segment covers, such as those before a first
    // time above 0, leave the volume unchanged.
    std::memset(instrument.envelope, 0, size_t(length) * sizeof(int32_t));
    BuildEnvelope(r, tps, instrument.envelope, length);
  }
  instrument.envelopeLength = length;
  // Any mode that is neither none nor note-on is treated as note-off.
  instrument.envelopeMode =
      r.envelopeMode == INS_ENVELOPE_FROM_NOTE_ON ? INS_ENVELOPE_FROM_NOTE_ON : INS_ENVELOPE_FROM_NOTE_OFF;
  return true;
}

// One instrument: record, sample data, upload, envelope. False on any failure.
static bool LoadInstrument(FileHandle* file, Instrument& instrument) {
  // Cleared first, so that after a failure at any later step FreeIns finds null pointers and a
  // zero handle for what was never obtained.
  instrument = Instrument{};
  instrument.recordBytes = static_cast<uint8_t*>(pmalloc(INS_RECORD_SIZE));
  if (!instrument.recordBytes) return false;
  if (FileRead(instrument.recordBytes, 1, INS_RECORD_SIZE, file) != INS_RECORD_SIZE) return false;
  InsRecord& r = instrument.record;
  InsReadRecord(instrument.recordBytes, &r);
  instrument.decayRate = TruncToInt(1.0f / r.decayStep);
  if (r.sampleLength <= 0) return false;
  instrument.sampleData = static_cast<uint8_t*>(pmalloc(r.sampleLength));
  if (!instrument.sampleData) return false;
  if (FileRead(instrument.sampleData, 1, r.sampleLength, file) != r.sampleLength) return false;
  if (!UploadSample(instrument)) {
    midiState.uploadFailed = 1;
    return false;
  }
  return BuildInstrumentEnvelope(instrument);
}

static bool ReadHeader(FileHandle* file, int32_t* count) {
  uint8_t header[INS_HEADER_SIZE];
  if (FileRead(header, 1, INS_HEADER_SIZE, file) != INS_HEADER_SIZE) return false;
  if (std::memcmp(header, INS_MAGIC, INS_MAGIC_LENGTH) != 0) return false;
  *count = InsGetInt(header + INS_HEADER_COUNT);
  // This bounds the loop in LoadInsBank that indexes m.instruments.
  return *count >= 0 && *count <= INS_MAX_INSTRUMENTS;
}

int InsBankHeaderValid(const char* fileName) {
  FileHandle* file = FileOpen(fileName, "rb");
  if (!file) return 0;
  int32_t count = 0;
  const bool valid = ReadHeader(file, &count);
  FileClose(file);
  return valid ? 1 : 0;
}

int LoadInsBank(const char* fileName) {
  MidiState& m = midiState;
  m.uploadFailed = 0;
  FileHandle* file = FileOpen(fileName, "rb");
  if (!file) return 0;
  int32_t count = 0;
  if (!ReadHeader(file, &count)) {
    FileClose(file);
    return 0;
  }
  // The header has passed by now, so a file that is missing or is no bank leaves the maps and
  // instruments as they were.
  SoundKitGuard hold;
  for (int p = 0; p < MIDI_PROGRAMS; p++) {
    m.programMap[p] = 0;
    m.drumMap[p] = -1;
  }
  // Instruments still loaded would be forgotten here without being released, so FreeIns has to
  // come before another load.
  m.instrumentCount = 0;
  for (int32_t i = 0; i < count; i++) {
    bool loaded = LoadInstrument(file, m.instruments[i]);
    m.instrumentCount = i + 1;  // what was taken so far is released by FreeIns
    if (!loaded) {
      FileClose(file);
      return 0;
    }
    int32_t program = m.instruments[i].record.program;
    // If two records name the same program, the later one wins. A record with a program out of
    // range stays loaded but gets no map entry.
    if (program >= 0 && program < MIDI_PROGRAMS) m.programMap[program] = i;
  }
  FileClose(file);
  return 1;
}

void FreeIns() {
  MidiState& m = midiState;
  SoundKitGuard hold;
  // Voices must stop before the samples and envelopes they play from are released.
  SilenceVoices();
  for (int32_t i = m.instrumentCount - 1; i >= 0; i--) {
    Instrument& instrument = m.instruments[i];
    if (instrument.handle != 0 && SoundKitRemoveSample(instrument.handle) != 0) {
      FatalExitf("Ins-Exception: [%s]", "FreeIns: error at RemoveSample!");
      return;
    }
    // The reverse of the order in LoadInstrument: record, sample data, envelope.
    if (instrument.envelope) pfree(instrument.envelope);
    if (instrument.sampleData) pfree(instrument.sampleData);
    if (instrument.recordBytes) pfree(instrument.recordBytes);
    instrument = Instrument{};
    // Lowered step by step, so if a sample cannot be removed, the count still covers exactly the
    // instruments not yet released.
    m.instrumentCount = i;
  }
  m.instrumentCount = 0;
}
