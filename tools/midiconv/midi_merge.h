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

struct MidiMergeStats {
  int format;
  int tracks;
  int division;
  size_t events;         // events written, end of track included
  uint32_t songEndTick;  // where the input's tracks end, before any marker is inserted
};

// False with a message in *error naming what is wrong with the input.
bool MergeToFormat0(const std::vector<uint8_t>& input, const std::vector<SyncMarkerRequest>& markers,
                    int markerChannel, std::vector<uint8_t>* output, MidiMergeStats* stats,
                    std::string* error);
