#include "shell/run_limits.h"

#include <cmath>
#include <cstdio>

#include "core/fatal.h"
#include "platform/offline/capture_video.h"
#include "platform/soundkit.h"
#include "shell/display.h"
#include "shell/main_loop.h"
#include "shell/shell_state.h"
#include "sound/clock.h"

namespace {

constexpr int32_t STEPS_PER_SECOND = 50;
constexpr int32_t MIX_BLOCK_MAX = SOUNDKIT_MIX_RATE / 10;
constexpr int32_t PROGRESS_EVERY = 25;  // frames
constexpr int32_t PROGRESS_WIDTH = 30;
constexpr const char* FRAME_WRITE_FAILED = "Capture: a frame could not be written!";

bool Mix(int32_t frames) {
  if (SoundKitOfflineMix(frames) != 0) {
    FatalExit("Capture: the sound could not be mixed into audio.wav!");
    return false;
  }
  shellState.limits.audioFramesMixed += frames;
  return true;
}

void ShowProgress(int64_t steps, bool last) {
  const RunLimits& l = shellState.limits;
  double seconds = static_cast<double>(steps) / STEPS_PER_SECOND;
  if (l.stopAfterSteps > 0) {
    int32_t filled = static_cast<int32_t>(PROGRESS_WIDTH * steps / l.stopAfterSteps);
    char bar[PROGRESS_WIDTH + 1];
    for (int32_t i = 0; i < PROGRESS_WIDTH; i++) bar[i] = i < filled ? '#' : '-';
    bar[PROGRESS_WIDTH] = 0;
    std::fprintf(stderr, "\r[%s] %7.2f / %.2f s", bar, seconds,
                 static_cast<double>(l.stopAfterSteps) / STEPS_PER_SECOND);
  } else {
    std::fprintf(stderr, "\rcaptured %7.2f s", seconds);
  }
  if (last) std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace

void RunLimitsInit(double seconds, int32_t capture) {
  RunLimits& l = shellState.limits;
  l = RunLimits{};
  if (seconds > 0.0) {
    l.stopAfterSteps = std::llround(seconds * STEPS_PER_SECOND);
    if (l.stopAfterSteps < 1) l.stopAfterSteps = 1;
    if (capture) l.audioFramesWanted = std::llround(seconds * SOUNDKIT_MIX_RATE);
  }
  l.showProgress = capture;
}

// Mixes just enough audio to reach the next step; the ticks due in it move the clock.
void CaptureWaitForClock(int32_t stepPosition) {
  // Both counters wrap: the distance is their 32-bit difference.
  int64_t ahead = static_cast<int32_t>(static_cast<uint32_t>(stepPosition) - static_cast<uint32_t>(TimerTicks()));
  int64_t frames = (ahead * SOUNDKIT_MIX_RATE + TIMER_TICKS_PER_SECOND - 1) / TIMER_TICKS_PER_SECOND;
  if (frames < 1) frames = 1;
  if (frames > MIX_BLOCK_MAX) frames = MIX_BLOCK_MAX;
  Mix(static_cast<int32_t>(frames));
}

void RunLimitsAfterFrame(int64_t steps) {
  RunLimits& l = shellState.limits;
  if (CaptureVideoFailed() && !l.frameFailureReported) {
    l.frameFailureReported = 1;
    FatalExit(FRAME_WRITE_FAILED);
    return;
  }
  bool done = l.stopAfterSteps > 0 && steps >= l.stopAfterSteps;
  if (l.showProgress && (done || steps % PROGRESS_EVERY == 0)) {
    ShowProgress(steps, done);
    l.progressShown = !done;
  }
  if (done) {
    l.reached = 1;
    DestroyOutputWindow();
  }
}

void CaptureFinishAudio() {
  RunLimits& l = shellState.limits;
  if (l.progressShown) std::fputc('\n', stderr), l.progressShown = 0;
  // A run cut at --seconds has exactly that much sound; a show that ended
  // earlier keeps what was mixed up to its end.
  while (l.reached && l.audioFramesWanted > l.audioFramesMixed) {
    int64_t frames = l.audioFramesWanted - l.audioFramesMixed;
    if (!Mix(static_cast<int32_t>(frames > MIX_BLOCK_MAX ? MIX_BLOCK_MAX : frames))) return;
  }
}

void CaptureFinishFrames() {
  RunLimits& l = shellState.limits;
  // The last frames may still be on the workers; a failure among them fails the capture.
  if (!CaptureVideoFinish() && !l.frameFailureReported) {
    l.frameFailureReported = 1;
    FatalExit(FRAME_WRITE_FAILED);
  }
}
