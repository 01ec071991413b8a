#pragma once
// Writes standard MIDI files of format 0 (the reader is sound/midi_track.h).

#include <cstdint>
#include <string>
#include <vector>

// One event at an absolute song tick; `bytes` is the event as it stands in a
// track after its delta time, status byte first (meta: FF, type, length, data).
struct MidiOutEvent {
  uint32_t tick;
  std::vector<uint8_t> bytes;
};

void MidiAppendVarLen(std::vector<uint8_t>& out, uint32_t value);

// Events of a controller or a meta event, ready for MidiOutEvent::bytes.
std::vector<uint8_t> MidiControllerBytes(int channel, int controller, int value);
std::vector<uint8_t> MidiMetaBytes(uint8_t type, const std::vector<uint8_t>& data);

// A format 0 file with one track holding `events` in the order given (ticks
// must not decrease) and an end-of-track event after the last one, unless
// the events already end with one. Every event repeats its status byte.
std::vector<uint8_t> MidiEncodeFormat0(int division, const std::vector<MidiOutEvent>& events);
