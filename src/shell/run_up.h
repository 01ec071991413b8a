#pragma once
// --start T|LABEL: the show runs from its beginning in music time, drawn as
// always but neither shown nor written, and its sound mixed and held back;
// from the start on the run goes on as its mode runs it. So everything from
// the start is what a run from the beginning gives there, byte for byte.

#include <cstdint>

#include "shell/main_loop.h"
#include "shell/options.h"

// What becomes of the sound mixed during the run-up.
enum RunUpSound : int32_t {
  RUN_UP_SOUND_DROPPED = 0,  // the offline device drops it anyway (bench, --music-time)
  RUN_UP_SOUND_HELD,         // capture and video: written from the start on
  RUN_UP_SOUND_DEVICE,       // play: mixed and dropped, then the show goes on on a real device
};

enum RunUpResult : int32_t {
  RUN_UP_REACHED = 0,
  RUN_UP_QUIT,      // the window was closed (or an error ended the show) on the way
  RUN_UP_PAST_END,  // the show ended before the start
};

// Before sound start-up: the sound device of the run-up and where its sound goes.
void RunUpPrepareSound(const ShellOptions& o);

// After the script is loaded: where the run-up stops. 1, or 0 after naming
// the unknown label on standard error.
int RunUpSetTarget(const StartPoint& start);

// Runs the show up to its start (nothing to do without --start) and turns the
// sound and the run limits to the start.
int32_t RunUp(MainLoopState& loop);
