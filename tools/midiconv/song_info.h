#pragma once
// What a format 0 song holds, as the show's sequencer plays it: its length,
// tempo changes, channels with their programs, and sync markers.

#include <cstdint>
#include <string>
#include <vector>

struct SongTempo {
  int32_t tick;
  double seconds;
  int32_t microsecondsPerQuarter;
};

struct SongMarker {
  int32_t value;
  int32_t tick;
  double seconds;
};

struct SongChannel {
  int notes = 0;              // note-ons that sound
  std::vector<int> programs;  // program changes, in the order first given
};

struct SongInfo {
  int32_t division = 0;
  int32_t endTick = 0;
  double seconds = 0;  // music time at the end of the track
  std::vector<SongTempo> tempos;
  SongChannel channels[16];
  std::vector<SongMarker> markers;
};

// False with a message in *error when the file is no format 0 song with one
// track (midiconv's output always is).
bool DescribeSong(const std::vector<uint8_t>& format0, SongInfo* info, std::string* error);

// Music time of a song tick, by the song's tempo changes.
double SongSecondsAt(const SongInfo& info, int32_t tick);

// The report of midiconv --info.
std::string SongInfoText(const SongInfo& info);
