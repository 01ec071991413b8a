#pragma once
// --timeline: the show's shape without playing it. The script runs on music
// time as capture runs it, with nothing drawn and the sound dropped, and the
// run notes the music time at which each label, Goto, Slide, SyncMidi,
// Terminate and time stamp is first passed, each sync marker as the song
// gives it, where the song starts and ends, and how the script ends. The
// report is a table, or with --json one JSON object, on standard output.

#include <cstdint>

// Before start-up: a clean record, the script's hooks set, standard output
// kept for the report (the show's own lines go to standard error).
void TimelineBegin(int32_t json);

// The main loop's afterFrame: ends the run once nothing can change any more
// (Terminate, the script's end, a loop no sync marker can leave).
void TimelineAfterFrame(int64_t stepsRun);

// The main loop's drawFrame: the timeline draws nothing.
void TimelineSkipDraw();

// After the run: the report; gives standard output back.
void TimelineReport(int32_t exitStatus);
