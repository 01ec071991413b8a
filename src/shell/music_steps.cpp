#include "shell/music_steps.h"

#include <cmath>

#include "shell/run_limits.h"

MainLoopHooks MusicTimeHooks(void (*drawFrame)(), void (*afterFrame)(int64_t stepsRun)) {
  MainLoopHooks hooks = ShowMainLoopHooks();
  hooks.waitForClock = CaptureWaitForClock;
  hooks.maxStepsPerBatch = 1;
  hooks.drawFrame = drawFrame;
  hooks.afterFrame = afterFrame;
  return hooks;
}

int MusicStep(const MainLoopHooks& hooks, MainLoopState& loop) {
  const int64_t from = loop.steps;
  while (loop.steps == from)  // the passes before it mix the sound up to the step
    if (!MainLoopPass(hooks, loop)) return 0;
  return 1;
}

double StepSeconds(int64_t steps) { return static_cast<double>(steps) / STEPS_PER_SECOND; }

// The small allowance keeps 0.1 × 50 from rounding down to 4.
int64_t StepAtSeconds(double seconds) {
  return static_cast<int64_t>(std::floor(seconds * STEPS_PER_SECOND + 1e-9));
}
