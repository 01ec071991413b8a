/*
 * Counts the steps and audio frames of a run against its limits and ends it there. RunLimitsInit
 * clears and fills shellState.limits, so RunLimitsStartAt, which shifts those limits after a
 * run-up, has to come later; RunLimitsAfterFrame then checks the finished frames against them. In
 * capture the mixing itself moves the clock that the next step waits for. The closing audio step
 * relies on the reached mark left by RunLimitsAfterFrame.
 */
#include "shell/run_limits.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/console.h"
#include "core/fatal.h"
#include "platform/offline/capture_video.h"
#include "platform/soundkit.h"
#include "shell/display.h"
#include "shell/main_loop.h"
#include "shell/music_steps.h"
#include "shell/shell_state.h"
#include "sound/clock.h"

namespace {

// A tenth of a second of sound, the most that one Mix call is given here.
constexpr int32_t MIX_BLOCK_MAX = SOUNDKIT_MIX_RATE / 10;
constexpr int32_t PROGRESS_EVERY = 25;  // frames
constexpr int32_t PROGRESS_WIDTH = 30;

const char* FrameWriteFailed() {
  return shellState.limits.output == RUN_OUTPUT_VIDEO ? "Video: ffmpeg stopped taking the frames!"
                                                      : "Capture: a frame could not be written!";
}

// The count grows only after a successful mix; a failure ends the show and returns false so that a
// caller's loop can stop.
bool Mix(int32_t frames) {
  if (SoundKitOfflineMix(frames) != 0) {
    FatalExit(shellState.limits.output == RUN_OUTPUT_VIDEO
                  ? "Video: ffmpeg stopped taking the sound!"
                  : "Capture: the sound could not be mixed into audio.wav!");
    return false;
  }
  shellState.limits.audioFramesMixed += frames;
  return true;
}

// Music time, frames per second since the start and, with --seconds, the time left.
void ShowProgress(int64_t steps, bool last) {
  const RunLimits& l = shellState.limits;
  const double seconds = StepSeconds(steps);
  const double wall = static_cast<double>(SteadyNowNs() - l.startNs) / 1e9;
  const double fps = wall > 0 ? static_cast<double>(steps) / wall : 0.0;
  char text[160];
  if (l.stopAfterSteps > 0) {
    // Rounded down: 250 of 1000 steps fill 7 of the 30 places.
    int32_t filled = static_cast<int32_t>(PROGRESS_WIDTH * steps / l.stopAfterSteps);
    char bar[PROGRESS_WIDTH + 1];
    for (int32_t i = 0; i < PROGRESS_WIDTH; i++) bar[i] = i < filled ? '#' : '-';
    bar[PROGRESS_WIDTH] = 0;
    const double left = fps > 0 ? static_cast<double>(l.stopAfterSteps - steps) / fps : 0.0;
    std::snprintf(text, sizeof text, "[%s] %7.2f / %.2f s  %6.0f frames/s  about %.1f s left ", bar, seconds,
                  StepSeconds(l.stopAfterSteps), fps, left);
  } else {
    std::snprintf(text, sizeof text, "%s %7.2f s  %6.0f frames/s (until the show ends) ",
                  l.output == RUN_OUTPUT_VIDEO ? "video" : "captured", seconds, fps);
  }
  ConsoleProgress(text);
  if (last) ConsoleEndLine();
}

}  // namespace

int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void RunLimitsInit(double seconds, int32_t output) {
  RunLimits& l = shellState.limits;
  l = RunLimits{};
  l.output = output;
  if (seconds > 0.0) {
    l.stopAfterSteps = std::llround(seconds * STEPS_PER_SECOND);
    // Zero would read as no limit, so a very short run still gets one step: 0.004 s × 50 is 0.2,
    // rounded to 0, then raised to 1.
    if (l.stopAfterSteps < 1) l.stopAfterSteps = 1;
    if (output != RUN_OUTPUT_NONE) l.audioFramesWanted = std::llround(seconds * SOUNDKIT_MIX_RATE);
  }
  l.showProgress = output != RUN_OUTPUT_NONE;
  l.startNs = SteadyNowNs();
}

void RunLimitsStartAt(int64_t step, int64_t audioFrame) {
  RunLimits& l = shellState.limits;
  l.firstStep = step;
  // audioFramesMixed is not reset here, so the target moves by the start position instead; a
  // negative target means none and must stay negative.
  if (l.audioFramesWanted >= 0) l.audioFramesWanted += audioFrame;
  // Restarted so that the run-up does not count in the frame rate and the time left.
  l.startNs = SteadyNowNs();
}

// Mixes just enough audio to reach the next step; the ticks due in it move the clock.
void CaptureWaitForClock(int32_t stepPosition) {
  // Both counters wrap: the distance is their 32-bit difference.
  int64_t ahead =
      static_cast<int32_t>(static_cast<uint32_t>(stepPosition) - static_cast<uint32_t>(TimerTicks()));
  // Rounded up, so that the block is not a fraction of a frame short of the step. At least one
  // frame is mixed even when the clock is already there, and a long distance takes several calls.
  int64_t frames = (ahead * SOUNDKIT_MIX_RATE + TIMER_TICKS_PER_SECOND - 1) / TIMER_TICKS_PER_SECOND;
  if (frames < 1) frames = 1;
  if (frames > MIX_BLOCK_MAX) frames = MIX_BLOCK_MAX;
  Mix(static_cast<int32_t>(frames));
}

void RunLimitsAfterFrame(int64_t stepsRun) {
  RunLimits& l = shellState.limits;
  const int64_t steps = stepsRun - l.firstStep;
  if (CaptureVideoFailed() && !l.frameFailureReported) {
    // Shared with CaptureFinishFrames, so a failed frame is reported once.
    l.frameFailureReported = 1;
    FatalExit(FrameWriteFailed());
    return;
  }
  // With firstStep 100 and a limit of 50, the run is done when stepsRun is 150.
  bool done = l.stopAfterSteps > 0 && steps >= l.stopAfterSteps;
  if (l.showProgress && (done || steps % PROGRESS_EVERY == 0)) {
    ShowProgress(steps, done);
  }
  if (done) {
    l.reached = 1;
    DestroyOutputWindow();
  }
}

void CaptureFinishAudio() {
  RunLimits& l = shellState.limits;
  ConsoleEndLine();
  // A run cut at --seconds has exactly that much sound; a show that ended
  // earlier keeps what was mixed up to its end.
  while (l.reached && l.audioFramesWanted > l.audioFramesMixed) {
    int64_t frames = l.audioFramesWanted - l.audioFramesMixed;
    // With 5000 frames missing and a rate of 44100, this mixes 4410 and then 590. A failed mix
    // leaves the count unchanged, so without the return the loop would not end.
    if (!Mix(static_cast<int32_t>(frames > MIX_BLOCK_MAX ? MIX_BLOCK_MAX : frames))) return;
  }
}

void CaptureFinishFrames() {
  RunLimits& l = shellState.limits;
  // The last frames may still be on the workers; a failure among them fails the capture.
  if (!CaptureVideoFinish() && !l.frameFailureReported) {
    l.frameFailureReported = 1;
    FatalExit(FrameWriteFailed());
  }
}
