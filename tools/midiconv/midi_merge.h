#pragma once
// Merges the tracks of a format 0 or 1 MIDI file into one format 0 track in
// time order and inserts sync markers (controller 13) at beats or times.

#include <cstdint>
#include <string>
#include <vector>

struct SyncMarkerRequest {
  bool atSeconds;  // position in seconds of played music, else in beats (quarter notes)
  double position;
  int value;  // 1..127
};

// A song without a tempo event: kept as it is (the show's sequencer plays it
// at 60 beats a minute), or given the standard tempo that other players
// assume, 500000 microseconds a quarter (120 beats a minute), at tick 0.
enum class MissingTempo { KEEP, INSERT_STANDARD };
constexpr int32_t MIDI_STANDARD_TEMPO = 500000;

struct MidiMergeStats {
  int format;
  int tracks;
  int division;
  size_t events;         // events written, end of track included
  uint32_t songEndTick;  // where the input's tracks end, before any marker is inserted
  bool tempoInserted;    // the input had no tempo event and one was written at tick 0
};

// False with a message in *error naming what is wrong with the input.
// Markers at seconds are placed by the tempo the output has (the inserted one too).
bool MergeToFormat0(const std::vector<uint8_t>& input, const std::vector<SyncMarkerRequest>& markers,
                    int markerChannel, std::vector<uint8_t>* output, MidiMergeStats* stats,
                    std::string* error, MissingTempo missingTempo = MissingTempo::KEEP);
