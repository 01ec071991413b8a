#include "sound/sequencer.h"

#include <cstring>

#include "core/file.h"
#include "core/stackheap.h"
#include "sound/clock.h"

constexpr int32_t MIDI_FILE_HEAD = 18;  // MThd chunk and the id of the first track
constexpr int32_t MAX_TICK_RATE = 200;
constexpr int32_t MIN_TICKS_PER_SECOND = 1;
constexpr int32_t MAX_TICKS_PER_SECOND = MAX_TICK_RATE << 10;
constexpr int32_t MICROSECONDS_PER_MINUTE = 60000000;

// Ticks per second (kept within 1 .. 200 x 1024, so a broken tempo or division
// can neither stop the tick nor overflow the increment) and the smallest
// power-of-two divider that keeps the sound tick at most 200 Hz; then the
// sound kit's rate.
static int32_t ClampTicksPerSecond(int64_t ticksPerSecond) {
  if (ticksPerSecond < MIN_TICKS_PER_SECOND) return MIN_TICKS_PER_SECOND;
  if (ticksPerSecond > MAX_TICKS_PER_SECOND) return MAX_TICKS_PER_SECOND;
  return int32_t(ticksPerSecond);
}

static void SetTickRate(int64_t ticks) {
  int32_t ticksPerSecond = ClampTicksPerSecond(ticks);
  int32_t divider = 1;
  while (ticksPerSecond / divider > MAX_TICK_RATE) divider *= 2;
  soundState.ticksPerSecond = ticksPerSecond;
  soundState.tickDivider = divider;
  ApplyRate();
}

int32_t MidiTicksPerSecond(int32_t division, int32_t microsecondsPerQuarter) {
  if (microsecondsPerQuarter <= 0) return ClampTicksPerSecond(division);
  int32_t beatsPerMinute = MICROSECONDS_PER_MINUTE / microsecondsPerQuarter;
  return ClampTicksPerSecond(int64_t(division) * beatsPerMinute / 60);
}

void SetMidiTempo(int32_t microsecondsPerQuarter) {
  if (microsecondsPerQuarter <= 0) return;  // no such tempo; the current one stays
  MidiState& m = midiState;
  m.beatsPerMinute = MICROSECONDS_PER_MINUTE / microsecondsPerQuarter;
  SetTickRate(MidiTicksPerSecond(m.division, microsecondsPerQuarter));
}

// Reads the file's head (header chunk and the track's id and length): the
// load result it gives, MIDI_LOAD_OK when the track can be read.
static int ReadMidiHead(FileHandle* file, uint8_t (&head)[MIDI_FILE_HEAD + 4]) {
  int got = FileRead(head, 1, MIDI_FILE_HEAD + 4, file);
  return MidiHeadVerdict(head, got);
}

int MidiHeadVerdict(const uint8_t* head, int32_t size) {
  if (size < 4 || std::memcmp(head, MIDI_HEADER_ID, 4) != 0) return MIDI_LOAD_NOT_MIDI;
  if (size < MIDI_FILE_HEAD + 4 || MidiBigEndian(head + 4, 4) != MIDI_HEADER_LENGTH ||
      MidiBigEndian(head + 8, 2) != 0 || MidiBigEndian(head + 10, 2) != 1 ||
      std::memcmp(head + 14, MIDI_TRACK_ID, 4) != 0)
    return MIDI_LOAD_UNSUPPORTED;
  // A song of division 0 has no time: it would play at whatever rate the clock is held to.
  if (MidiBigEndian(head + 12, 2) == 0) return MIDI_LOAD_NO_DIVISION;
  return MIDI_LOAD_OK;
}

int MidiFileVerdict(const char* fileName) {
  FileHandle* file = FileOpen(fileName, "rb");
  if (!file) return MIDI_LOAD_MISSING;
  uint8_t head[MIDI_FILE_HEAD + 4] = {};
  int result = ReadMidiHead(file, head);
  FileClose(file);
  return result;
}

int LoadMidiSong(MidiSong* song, const char* fileName) {
  FileHandle* file = FileOpen(fileName, "rb");
  if (!file) return MIDI_LOAD_MISSING;
  uint8_t head[MIDI_FILE_HEAD + 4] = {};
  int result = ReadMidiHead(file, head);
  if (result != MIDI_LOAD_OK) {
    FileClose(file);
    return result;
  }
  // A track longer than the rest of the file is cut to what the file holds.
  int32_t start = FileTell(file);
  FileSeek(file, 0, 2);
  int64_t available = int64_t(FileTell(file)) - start;
  FileSeek(file, start, 0);
  int64_t length = MidiBigEndian(head + MIDI_FILE_HEAD, 4);
  if (length > available) length = available < 0 ? 0 : available;
  uint8_t* data = static_cast<uint8_t*>(pmalloc(length > 0 ? int32_t(length) : 1));
  if (!data) {
    FileClose(file);
    return MIDI_LOAD_NO_MEMORY;
  }
  int32_t read = length > 0 ? FileRead(data, 1, int32_t(length), file) : 0;
  FileClose(file);

  SoundKitGuard hold;
  song->data = data;
  song->length = read < 0 ? 0 : read;
  midiState.division = int32_t(MidiBigEndian(head + 12, 2));
  SetTickRate(midiState.division);  // 60 beats per minute until the first tempo event
  return MIDI_LOAD_OK;
}

// Reads the delta time before the next event and adds it to what is left of
// the current sound tick: the part of a tick already spent on the events
// before is kept, so deltas that are not multiples of tickDivider do not add
// up to a slower song. A track that ends there ends the song.
static void ReadDelta() {
  MidiState& m = midiState;
  int32_t delta = 0;
  if (!MidiReadVarLen(m.cursor, &delta)) {
    m.playing = 0;
    return;
  }
  m.deltaCounter += delta;
}

void StartMidiSong(const MidiSong* song) {
  SoundKitGuard hold;
  MidiState& m = midiState;
  for (Voice& voice : m.voices) voice.active = 0;
  m.song = song;
  m.cursor = MidiTrackStart(song->data, song->length);
  m.deltaCounter = 0;
  soundState.songTicks = 0;
  m.playing = 1;
  ReadDelta();
}

void StopMidiSong() {
  SoundKitGuard hold;
  midiState.playing = 0;
}

void KillMidiSong(MidiSong* song) {
  SoundKitGuard hold;
  MidiState& m = midiState;
  if (!m.sink->silenceAll()) MidiError("stop failed (Mute)");
  m.playing = 0;
  if (m.song == song) m.song = nullptr;
  if (song->data) pfree(song->data);
  song->data = nullptr;
  song->length = 0;
}

void PushSyncMarker(int32_t value) {
  MidiState& m = midiState;
  int32_t write = m.markerWrite.load(std::memory_order_relaxed);
  if (write >= SYNC_MARKER_SLOTS) return MidiError("command-mem full!");
  m.markers[write] = value;
  m.markerWrite.store(write + 1, std::memory_order_release);
}

int32_t PopSyncMarker() {
  MidiState& m = midiState;
  int32_t read = m.markerRead.load(std::memory_order_relaxed);
  if (read >= m.markerWrite.load(std::memory_order_acquire)) return 0;
  int32_t value = m.markers[read];
  m.markerRead.store(read + 1, std::memory_order_release);
  return value;
}

// Channel events, by the status byte's upper nibble.
static void NoteOffEvent(int channel, const MidiEvent& e) { midiState.sink->noteOff(channel, e.data1); }

static void NoteOnEvent(int channel, const MidiEvent& e) {
  int volume = e.data2 / 2;
  if (channel == MIDI_DRUM_CHANNEL || volume == 0) {
    if (volume == 0) midiState.sink->noteOff(channel, e.data1);
    return;
  }
  midiState.sink->noteOn(channel, e.data1, volume);
}

static void ControllerEvent(int channel, const MidiEvent& e) {
  MidiState& m = midiState;
  switch (e.data1) {
    case MIDI_CONTROLLER_PAN:
      m.sink->pan(channel, e.data2);
      break;
    case MIDI_CONTROLLER_SYNC:
      PushSyncMarker(e.data2);
      break;
    case MIDI_CONTROLLER_SUSTAIN:
      if (e.data2 > 64) {
        m.channels[channel].pedal = 1;
      } else {
        m.channels[channel].pedal = 0;
        m.sink->pedalRelease(channel);
      }
      break;
    default:
      break;
  }
}

static void ProgramEvent(int channel, const MidiEvent& e) { midiState.sink->program(channel, e.data1); }
static void PitchEvent(int channel, const MidiEvent& e) {
  midiState.sink->pitch(channel, e.data1 + 128 * e.data2);
}
static void IgnoredEvent(int, const MidiEvent&) {}

using ChannelEventOp = void (*)(int channel, const MidiEvent& event);
static constexpr ChannelEventOp channelEventOps[7] = {
    NoteOffEvent, NoteOnEvent, IgnoredEvent, ControllerEvent, ProgramEvent, IgnoredEvent, PitchEvent,
};

static void MetaEvent(const MidiEvent& e) {
  MidiState& m = midiState;
  const uint8_t* payload = m.cursor.data + e.payloadOffset;
  if (e.metaType == MIDI_META_END_OF_TRACK) {
    m.playing = 0;
  } else if (e.metaType == MIDI_META_TEMPO && e.payloadLength >= 3) {
    SetMidiTempo(int32_t(MidiBigEndian(payload, 3)));
  }
  // Time signatures and every other meta event are skipped by their length.
}

// One event; false when the track ended inside it.
static bool RunEvent() {
  MidiState& m = midiState;
  MidiEvent e;
  if (!MidiReadEvent(m.cursor, &e)) return false;
  if (e.status == MIDI_META) {
    MetaEvent(e);
  } else if (e.status >= 0x80 && e.status < MIDI_SYSTEM) {
    channelEventOps[(e.status >> 4) - 8](e.status & 15, e);
  }
  return true;
}

void SequencerTick() {
  MidiState& m = midiState;
  if (m.playing && m.song) {
    while (m.deltaCounter <= 0 && m.playing) {
      if (!RunEvent()) {
        m.playing = 0;  // cut short: ends like an end-of-track event
        break;
      }
      if (m.playing) ReadDelta();
    }
    m.deltaCounter -= soundState.tickDivider;
  }
  m.sink->update();
}
