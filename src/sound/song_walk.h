#pragma once
// Walks a song's one track the way the sequencer plays it, without playing:
// each event with its song tick and the music time at which the sequencer
// reaches it (60 beats per minute until the first tempo event, then the
// tempo rules of SetMidiTempo). For check mode and the MIDI tools.

#include <cstdint>

#include "sound/midi_track.h"

struct SongStep {
  int32_t tick;
  double seconds;
  int32_t offset;          // byte of the track where the event's delta time starts
  MidiEvent event;         // status 0: a data byte with no status before it
  const uint8_t* payload;  // meta and system events: event.payloadLength bytes
};

struct SongEnd {
  int32_t tick;  // the last event's tick (the end-of-track event's when there is one)
  double seconds;
  bool endOfTrack;  // the track ends with its end-of-track event
  int32_t cutAt;    // -1, or the byte where a delta time or an event is cut short
};

using SongStepVisitor = void (*)(void* context, const SongStep& step);

// Calls visit (may be null) for every event up to the end-of-track event or
// the end of the data.
SongEnd WalkSong(const uint8_t* track, int32_t length, int32_t division, SongStepVisitor visit,
                 void* context);

// The tempo of a tempo event's payload in microseconds per quarter note; 0
// when the event is too short or says 0 (the sequencer ignores both).
int32_t SongTempoOf(const SongStep& step);
