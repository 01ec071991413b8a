#pragma once
// Music time. The show moves in steps of 1/50 s of music (STEP_TICKS). Capture,
// video, --music-time, the bench, the timeline, the sheet and the run-up of
// --start step it on the offline clock instead of the wall clock: before each
// step the sound is mixed just up to it, then the step runs and its frame is
// drawn, one frame for every step, as fast as the machine allows. Where the
// show stands is the main loop's state (MainLoopState); this is its stepper.

#include <cstdint>

#include "platform/soundkit.h"
#include "shell/main_loop.h"

constexpr int32_t STEPS_PER_SECOND = 50;
constexpr int64_t AUDIO_FRAMES_PER_STEP = SOUNDKIT_MIX_RATE / STEPS_PER_SECOND;

// The show's main-loop hooks on music time: the offline clock (the sound mixed
// up to each step) and one step to a frame; drawFrame and afterFrame are the
// mode's (afterFrame may be null).
MainLoopHooks MusicTimeHooks(void (*drawFrame)(), void (*afterFrame)(int64_t stepsRun));

// One step of music time with its frame (drawFrame, then afterFrame). 1 when
// a step ran; 0 once the show has ended (the quit message: the window closed,
// Terminate or an error in an earlier step).
int MusicStep(const MainLoopHooks& hooks, MainLoopState& loop);

// Music time after `steps` steps, as the reports print it (50 steps a second).
double StepSeconds(int64_t steps);

// The step a music time falls in, taken down: its frame is the one shown at T.
int64_t StepAtSeconds(double seconds);
