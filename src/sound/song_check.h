#pragma once
// Check mode's reading of a song: the file as LoadMidi takes it, its track to
// the end as the sequencer plays it.

#include <cstdint>

#include "core/problem.h"

// Reports what would make a song LoadMidi accepts play wrong or stop early
// (a division in SMPTE frames, a track cut short, no end-of-track event,
// data bytes without a status, tempo events of 0, notes without a tempo event:
// the sequencer plays them at 60 beats a minute); returns how many. Files
// LoadMidi refuses report nothing here: MidiFileVerdict tells about them.
int CheckSongFile(const char* file, const ProblemSink& sink);

// What a song plays as the sequencer plays it: the programs its sounding
// notes use (outside the drum channel, which the synthesizer leaves silent),
// its notes and its sync markers (controller 13).
struct SongUse {
  bool programs[128];
  int32_t notes;
  int32_t markers;
  double lostMarkerSeconds;  // when the first marker past the sequencer's queue arrives
  int32_t strayOffset;       // -1, or the first data byte with no status before it
};
// 1 and use filled for a song LoadMidi accepts, else 0.
int ReadSongUse(const char* file, SongUse* use);
// The same of a song's bytes (the tools read files of any name length).
int SongUseOf(const uint8_t* bytes, int32_t size, SongUse* use);
