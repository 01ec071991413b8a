#pragma once
// The INS instrument bank: a 260-byte header, then per instrument a 144-byte
// record followed directly by its sample data. Integers little-endian, floats
// 32-bit IEEE. The offsets below are shared by the loader and the bank builder.

#include <cstdint>

inline constexpr char INS_MAGIC[] = "PDMidiins2";
constexpr int32_t INS_MAGIC_LENGTH = 10;
constexpr int32_t INS_HEADER_SIZE = 260;
constexpr int32_t INS_HEADER_COUNT = 16;  // int32 instrument count
constexpr int32_t INS_MAX_INSTRUMENTS = 256;
constexpr int32_t INS_RECORD_SIZE = 144;
constexpr int32_t INS_ENVELOPE_POINTS = 5;

// Field offsets inside a record.
constexpr int32_t INS_NAME = 0;  // 64 bytes, not read by the player
constexpr int32_t INS_NAME_SIZE = 64;
constexpr int32_t INS_PROGRAM = 64;
constexpr int32_t INS_SAMPLE_LENGTH = 68;  // bytes
constexpr int32_t INS_BITS = 72;
constexpr int32_t INS_STEREO = 73;
constexpr int32_t INS_BASE_RATE = 76;
constexpr int32_t INS_LOOP_MODE = 80;
constexpr int32_t INS_LOOP_START = 84;  // sample frames
constexpr int32_t INS_LOOP_END = 88;    // sample frames
constexpr int32_t INS_LOOP_TYPE = 92;
constexpr int32_t INS_ENVELOPE_MODE = 96;
constexpr int32_t INS_ENVELOPE_TIMES = 100;
constexpr int32_t INS_ENVELOPE_LEVELS = 120;
constexpr int32_t INS_DECAY_STEP = 140;

constexpr int32_t INS_ENVELOPE_NONE = 0;
constexpr int32_t INS_ENVELOPE_FROM_NOTE_ON = 1;
constexpr int32_t INS_ENVELOPE_FROM_NOTE_OFF = 2;

// One record's fields.
struct InsRecord {
  char name[INS_NAME_SIZE];
  int32_t program;       // MIDI program 0..127, or -1
  int32_t sampleLength;  // bytes
  uint8_t bits;          // 8, or anything else for 16-bit
  uint8_t stereo;        // non-zero: stereo
  int32_t baseRate;      // Hz at which the sample sounds as note 69
  int32_t loopMode;      // 1 loops, 0 does not
  int32_t loopStart;
  int32_t loopEnd;
  uint8_t loopType;
  int32_t envelopeMode;               // 0 none, 1 from note-on, other: from note-off
  float times[INS_ENVELOPE_POINTS];   // seconds; times[4] is the envelope's length
  float levels[INS_ENVELOPE_POINTS];  // 1.0 full volume .. 0.0 silent
  float decayStep;                    // seconds per volume step while a note is held
};

// Field by field from the 144 bytes of a record (the writer is in tools/lib).
void InsReadRecord(const uint8_t* bytes, InsRecord* record);

// Bytes of one sample frame: 1 or 2 bytes a value (8 bits or not), two values when stereo.
int32_t InsFrameBytes(const InsRecord& record);

// Little-endian fields.
int32_t InsGetInt(const uint8_t* bytes);
float InsGetFloat(const uint8_t* bytes);
