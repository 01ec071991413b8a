#pragma once
// The MIDI system's process-wide state: sequencer, channels, voices and the
// loaded bank. The sound tick runs while the sound kit's lock is held; the
// main thread's song and bank commands take the same lock (SoundKitGuard), so
// a command never runs in the middle of a tick. The sync-marker queue is
// lock-free (one writer, one reader).

#include <atomic>
#include <cstdint>

#include "platform/soundkit.h"
#include "sound/ins_format.h"
#include "sound/midi_track.h"

constexpr int SYNTH_VOICES = SOUNDKIT_CHANNELS;
constexpr int MIDI_CHANNELS = 16;
constexpr int MIDI_NOTES = 128;
constexpr int MIDI_PROGRAMS = 128;
constexpr int SYNC_MARKER_SLOTS = 100;
constexpr int MIDI_ERROR_SIZE = 100;
constexpr int32_t PAN_CENTRE = 64;

constexpr int32_t VOICE_HELD = 1;
constexpr int32_t VOICE_ENVELOPE = 2;

struct Voice {
  int32_t active;
  int32_t channel;  // 0..15
  int32_t note;
  int32_t volume;  // 0..63, current
  int32_t baseVolume;
  int32_t decayPeriod;  // song ticks, 0 = no decay
  int32_t decayCounter;
  int32_t envelopeStart;  // song tick, or -1
  int32_t state;          // VOICE_HELD or VOICE_ENVELOPE
  int32_t pedalHeld;
};

struct MidiChannel {
  int32_t program;
  int32_t pan;    // 0..127
  int32_t pedal;  // sustain pedal down: 1
};

struct Instrument {
  uint8_t* recordBytes;  // the 144-byte record as read
  InsRecord record;
  int32_t decayRate;  // volume steps per second, 0 = none
  uint8_t* sampleData;
  int32_t* envelope;  // volume offsets per song tick, -64..0
  int32_t envelopeLength;
  int32_t envelopeMode;  // INS_ENVELOPE_NONE, _FROM_NOTE_ON or _FROM_NOTE_OFF
  SampleHandle handle;
};

// The song as the music record owns it.
struct MidiSong {
  uint8_t* data;
  int32_t length;
};

// Where the sequencer sends the channel events it reads, and its only way to
// the voices: the synthesizer by default, a recorder in tests.
struct MidiEventSink {
  void (*noteOn)(int channel, int note, int volume);
  void (*noteOff)(int channel, int note);
  void (*pedalRelease)(int channel);
  void (*program)(int channel, int program);
  void (*pitch)(int channel, int bend);
  void (*pan)(int channel, int pan);
  void (*update)();      // once per sound tick, after the song's events
  bool (*silenceAll)();  // stops every sounding voice; false when a stop failed
};

struct MidiState {
  // Sequencer.
  const MidiSong* song;
  MidiTrackCursor cursor;
  std::atomic<int32_t> playing;
  int32_t deltaCounter;
  int32_t division;
  int32_t beatsPerMinute;
  const MidiEventSink* sink;
  char errorText[MIDI_ERROR_SIZE];

  // Sync markers: the slot is written before the write index moves.
  int32_t markers[SYNC_MARKER_SLOTS];
  std::atomic<int32_t> markerWrite;
  std::atomic<int32_t> markerRead;

  // Synthesizer.
  MidiChannel channels[MIDI_CHANNELS];
  Voice voices[SYNTH_VOICES];
  int32_t programMap[MIDI_PROGRAMS];
  int32_t drumMap[MIDI_PROGRAMS];
  int32_t noteTable[MIDI_NOTES];

  // Bank.
  Instrument instruments[INS_MAX_INSTRUMENTS];
  int32_t instrumentCount;
  int32_t uploadFailed;
};

extern MidiState midiState;

// Everything back to its start-up values (no song, no bank, empty queue).
void MidiStateReset();

// A MIDI error of the sequencer, the synthesizer or the bank: the first one is
// kept and stops the song; later ones change nothing.
void MidiError(const char* message);
const char* MidiErrorText();
