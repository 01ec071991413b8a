#pragma once
// Check mode's reading of a song: the file as LoadMidi takes it, its track to
// the end as the sequencer plays it.

#include "core/problem.h"

// Reports what would make a song LoadMidi accepts play wrong or stop early
// (division 0 or in SMPTE frames, a track cut short, no end-of-track event,
// data bytes without a status, tempo events of 0); returns how many. Files
// LoadMidi refuses report nothing here: MidiFileVerdict tells about them.
int CheckSongFile(const char* file, const ProblemSink& sink);
