#pragma once
// Standard MIDI file layout and the reader of one track's events, shared by
// the song loader, the sequencer and the MIDI converter. Every read is bounded
// by the track's length: a track cut short ends like an end-of-track event.

#include <cstdint>

constexpr int32_t MIDI_HEADER_LENGTH = 6;  // bytes of the MThd chunk body
constexpr int32_t MIDI_CHUNK_HEAD = 8;     // chunk id and its length
constexpr int32_t MIDI_VARLEN_MAX_BYTES = 4;

constexpr uint8_t MIDI_NOTE_OFF = 0x80;
constexpr uint8_t MIDI_NOTE_ON = 0x90;
constexpr uint8_t MIDI_KEY_PRESSURE = 0xA0;
constexpr uint8_t MIDI_CONTROLLER = 0xB0;
constexpr uint8_t MIDI_PROGRAM = 0xC0;
constexpr uint8_t MIDI_CHANNEL_PRESSURE = 0xD0;
constexpr uint8_t MIDI_PITCH_BEND = 0xE0;
constexpr uint8_t MIDI_SYSTEM = 0xF0;
constexpr uint8_t MIDI_META = 0xFF;

constexpr uint8_t MIDI_META_END_OF_TRACK = 0x2F;
constexpr uint8_t MIDI_META_TEMPO = 0x51;
constexpr uint8_t MIDI_META_TIME_SIGNATURE = 0x58;

constexpr int MIDI_CONTROLLER_PAN = 10;
constexpr int MIDI_CONTROLLER_SYNC = 13;  // the show's sync markers
constexpr int MIDI_CONTROLLER_SUSTAIN = 64;
constexpr int MIDI_DRUM_CHANNEL = 9;

// Chunk ids as they stand in the file.
inline constexpr char MIDI_HEADER_ID[4] = {'M', 'T', 'h', 'd'};
inline constexpr char MIDI_TRACK_ID[4] = {'M', 'T', 'r', 'k'};

// One decoded event. Channel events carry their data bytes; meta and system
// events carry where their payload lies in the track.
struct MidiEvent {
  uint8_t status;  // 0x80..0xFF; 0 for a stray data byte with no status before it
  uint8_t data1;
  uint8_t data2;
  uint8_t metaType;  // meta events only
  int32_t payloadOffset;
  int32_t payloadLength;
};

// Read position in one track. lastStatus is the running status: the last
// channel status byte (meta and system events leave it as it is).
struct MidiTrackCursor {
  const uint8_t* data;
  int32_t length;
  int32_t position;
  uint8_t lastStatus;
};

MidiTrackCursor MidiTrackStart(const uint8_t* data, int32_t length);

// Variable-length quantity, at most four bytes; false when the track ends inside it.
bool MidiReadVarLen(MidiTrackCursor& cursor, int32_t* value);

// The event at the read position (the caller has read its delta time); false
// when the track ends inside it.
bool MidiReadEvent(MidiTrackCursor& cursor, MidiEvent* event);

// Data bytes of a channel status (1 for program and channel pressure, else 2).
int MidiChannelDataBytes(uint8_t status);

// Big-endian fields of the file header and meta payloads.
uint32_t MidiBigEndian(const uint8_t* bytes, int count);
