/*
 * Encodes timed events as a single-track MIDI file in memory. The track body is built first, each
 * event behind its delta time, because the track chunk states its length before the body; the
 * header, that length and the body are then joined.
 */
#include "lib/midi_writer.h"

#include "sound/midi_track.h"

// Splits the value into 7-bit groups, lowest first, then writes them highest first with the top
// bit set on all but the last byte. 200 gives the groups 0x48 and 1, so the output is 0x81 0x48; 0
// still gives one byte.
void MidiAppendVarLen(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t groups[5];
  int count = 0;
  do {
    groups[count++] = uint8_t(value & 0x7F);
    value >>= 7;
  } while (value != 0 && count < 5);
  while (count > 1) out.push_back(uint8_t(groups[--count] | 0x80));
  out.push_back(groups[0]);
}

static void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value, int count) {
  for (int i = count - 1; i >= 0; i--) out.push_back(uint8_t(value >> (8 * i)));
}

std::vector<uint8_t> MidiControllerBytes(int channel, int controller, int value) {
  return {uint8_t(MIDI_CONTROLLER | (channel & 15)), uint8_t(controller & 0x7F), uint8_t(value & 0x7F)};
}

std::vector<uint8_t> MidiMetaBytes(uint8_t type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> bytes = {MIDI_META, type};
  MidiAppendVarLen(bytes, uint32_t(data.size()));
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

static bool IsEndOfTrack(const MidiOutEvent& e) {
  return e.bytes.size() >= 2 && e.bytes[0] == MIDI_META && e.bytes[1] == MIDI_META_END_OF_TRACK;
}

std::vector<uint8_t> MidiEncodeFormat0(int division, const std::vector<MidiOutEvent>& events) {
  std::vector<uint8_t> track;
  uint32_t last = 0;
  for (const MidiOutEvent& e : events) {
    MidiAppendVarLen(track, e.tick > last ? e.tick - last : 0);
    track.insert(track.end(), e.bytes.begin(), e.bytes.end());
    // The reference tick never moves back: an event earlier than its predecessor gets delta 0 and
    // leaves later deltas unchanged.
    if (e.tick > last) last = e.tick;
  }
  if (events.empty() || !IsEndOfTrack(events.back())) {
    MidiAppendVarLen(track, 0);
    std::vector<uint8_t> end = MidiMetaBytes(MIDI_META_END_OF_TRACK, {});
    track.insert(track.end(), end.begin(), end.end());
  }
  std::vector<uint8_t> out(MIDI_HEADER_ID, MIDI_HEADER_ID + 4);
  AppendBigEndian(out, MIDI_HEADER_LENGTH, 4);
  AppendBigEndian(out, 0, 2);  // format 0
  AppendBigEndian(out, 1, 2);  // one track
  AppendBigEndian(out, uint32_t(division), 2);
  out.insert(out.end(), MIDI_TRACK_ID, MIDI_TRACK_ID + 4);
  AppendBigEndian(out, uint32_t(track.size()), 4);
  out.insert(out.end(), track.begin(), track.end());
  return out;
}
