#include "shell/main_loop.h"

namespace {

// One batch: at least one step, then as many as the clock has passed.
void RunSteps(const MainLoopHooks& h, MainLoopState& loop) {
  int32_t batch = 0;
  do {
    h.stepUniverses();
    loop.stepPosition = static_cast<int32_t>(static_cast<uint32_t>(loop.stepPosition) + STEP_TICKS);
    while (!h.runTo()) {
    }
    h.setScriptTime(StepScriptTime(loop.baseTime, loop.stepPosition));
    loop.steps++;
    batch++;
  } while (loop.stepPosition < h.clock() && (h.maxStepsPerBatch == 0 || batch < h.maxStepsPerBatch));
}

}  // namespace

float StepScriptTime(float baseTime, int32_t stepPosition) {
  return static_cast<float>(static_cast<double>(baseTime) + static_cast<double>(stepPosition) * TICK_SECONDS);
}

void RunMainLoop(const MainLoopHooks& h, MainLoopState& loop) {
  for (;;) {
    if (!h.pumpMessages()) return;
    if (loop.stepPosition > h.clock()) {
      h.waitForClock(loop.stepPosition);
      continue;
    }
    RunSteps(h, loop);
    if (h.terminated()) {
      h.fatalExit(nullptr);
      continue;
    }
    h.drawFrame();
    loop.frames++;
    if (h.afterFrame) h.afterFrame(loop.steps);
  }
}
