#pragma once
// How a show run without a viewer ends and reports progress: after --seconds
// of music, and for capture the audio it must mix to keep the clock moving.

#include <cstdint>

// What a run without a viewer writes, for its progress line and its messages.
enum RunOutput : int32_t {
  RUN_OUTPUT_NONE = 0,  // headless, bench
  RUN_OUTPUT_FILES,     // --capture: PNG frames and audio.wav
  RUN_OUTPUT_VIDEO,     // --video: frames and sound into ffmpeg
};

// Sets the limits for seconds (negative: none); capture and video also count audio.
void RunLimitsInit(double seconds, int32_t output);

// A run that starts later in the show (--start): its limits and progress count
// from step `step`, and its sound from the kit position `audioFrame`.
void RunLimitsStartAt(int64_t step, int64_t audioFrame);

// Capture's wait for the clock: mixes the audio up to the next step.
void CaptureWaitForClock(int32_t stepPosition);

// After each frame: progress on standard error; the end once the limit is reached.
void RunLimitsAfterFrame(int64_t stepsRun);

// At the end of capture: mix the rest of the audio the run asked for.
void CaptureFinishAudio();

// At the end of capture: wait for the frames still being encoded and written.
void CaptureFinishFrames();

// The steady clock in nanoseconds (progress and bench timings).
int64_t SteadyNowNs();
