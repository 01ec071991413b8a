/*
 * Decodes one track from memory, moving a cursor that also carries the running status. The caller
 * alternates MidiReadVarLen for the delta time with MidiReadEvent for the event. A false result
 * means the data ran out or a length was malformed, and the cursor may then stand in the middle of
 * an event.
 */
#include "sound/midi_track.h"

MidiTrackCursor MidiTrackStart(const uint8_t* data, int32_t length) {
  // With length 0 the bounds checks fail before data is touched, so null data is fine here.
  return MidiTrackCursor{data, length < 0 ? 0 : length, 0, 0};
}

bool MidiReadVarLen(MidiTrackCursor& cursor, int32_t* value) {
  int32_t result = 0;
  for (int i = 0; i < MIDI_VARLEN_MAX_BYTES; i++) {
    if (cursor.position >= cursor.length) return false;
    uint8_t byte = cursor.data[cursor.position++];
    // Seven bits a byte, highest first: 0x81 0x48 gives (1 << 7) | 72 = 200. Four bytes fill 28
    // bits, so the result stays positive.
    result = (result << 7) | (byte & 0x7F);
    if ((byte & 0x80) == 0) {
      *value = result;
      return true;
    }
  }
  return false;  // a fifth continued byte: not a quantity any writer produces
}

int MidiChannelDataBytes(uint8_t status) {
  uint8_t kind = status & 0xF0;
  return (kind == MIDI_PROGRAM || kind == MIDI_CHANNEL_PRESSURE) ? 1 : 2;
}

uint32_t MidiBigEndian(const uint8_t* bytes, int count) {
  uint32_t value = 0;
  // The bytes 07 A1 20 give 500000. More than four bytes would push the first ones out.
  for (int i = 0; i < count; i++) value = (value << 8) | bytes[i];
  return value;
}

static bool ReadByte(MidiTrackCursor& cursor, uint8_t* byte) {
  if (cursor.position >= cursor.length) return false;
  *byte = cursor.data[cursor.position++];
  return true;
}

// Meta and system events: a length, then that many payload bytes.
static bool ReadPayload(MidiTrackCursor& cursor, MidiEvent* event) {
  int32_t length = 0;
  if (!MidiReadVarLen(cursor, &length)) return false;
  // Comparing with the bytes left avoids the overflow that position + length could give.
  if (length > cursor.length - cursor.position) return false;
  event->payloadOffset = cursor.position;
  event->payloadLength = length;
  cursor.position += length;
  return true;
}

bool MidiReadEvent(MidiTrackCursor& cursor, MidiEvent* event) {
  *event = MidiEvent{};
  uint8_t status = 0;
  if (!ReadByte(cursor, &status)) return false;
  // Tested before the system range, which also includes 0xFF.
  if (status == MIDI_META) {
    event->status = status;
    return ReadByte(cursor, &event->metaType) && ReadPayload(cursor, event);
  }
  if (status >= MIDI_SYSTEM) {
    event->status = status;
    return ReadPayload(cursor, event);
  }
  bool running = status < 0x80;
  if (running) {
    // The byte stays consumed, so a caller that loops still moves forward.
    if (cursor.lastStatus == 0) return true;  // data byte with no status yet: skipped
    cursor.position--;                        // the byte is the first data byte
    status = cursor.lastStatus;
  }
  cursor.lastStatus = status;
  event->status = status;
  if (!ReadByte(cursor, &event->data1)) return false;
  if (MidiChannelDataBytes(status) == 2 && !ReadByte(cursor, &event->data2)) return false;
  return true;
}
