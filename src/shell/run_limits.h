#pragma once
// How a show run without a viewer ends and reports progress: after --seconds
// of music, and for capture the audio it must mix to keep the clock moving.

#include <cstdint>

// Sets the limits for seconds (negative: none); capture also counts audio.
void RunLimitsInit(double seconds, int32_t capture);

// Capture's wait for the clock: mixes the audio up to the next step.
void CaptureWaitForClock(int32_t stepPosition);

// After each frame: progress on standard error; the end once the limit is reached.
void RunLimitsAfterFrame(int64_t stepsRun);

// At the end of capture: mix the rest of the audio the run asked for.
void CaptureFinishAudio();

// At the end of capture: wait for the frames still being encoded and written.
void CaptureFinishFrames();
