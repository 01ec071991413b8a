#include "shell/main_loop.h"

namespace {

// The clock and the step position wrap like the 32-bit counters they are
// (after about 34 minutes); which one is ahead is the sign of their difference.
bool Ahead(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)) > 0;
}

// One batch: at least one step, then as many as the clock has passed.
void RunSteps(const MainLoopHooks& h, MainLoopState& loop) {
  int32_t batch = 0;
  do {
    h.stepUniverses();
    loop.stepPosition = static_cast<int32_t>(static_cast<uint32_t>(loop.stepPosition) + STEP_TICKS);
    while (!h.runTo()) {
    }
    loop.steps++;
    // From the steps run, which do not wrap: the script clock keeps counting past the wrap.
    h.setScriptTime(StepScriptTime(loop.baseTime, loop.steps * STEP_TICKS));
    batch++;
  } while (Ahead(h.clock(), loop.stepPosition) && (h.maxStepsPerBatch == 0 || batch < h.maxStepsPerBatch));
}

}  // namespace

float StepScriptTime(float baseTime, int64_t stepPosition) {
  return static_cast<float>(static_cast<double>(baseTime) + static_cast<double>(stepPosition) * TICK_SECONDS);
}

int MainLoopPass(const MainLoopHooks& h, MainLoopState& loop) {
  if (!h.pumpMessages()) return 0;
  if (Ahead(loop.stepPosition, h.clock())) {
    h.waitForClock(loop.stepPosition);
    return 1;
  }
  RunSteps(h, loop);
  if (h.terminated()) {
    h.fatalExit(nullptr);  // the next pass finds the quit message
    return 1;
  }
  h.drawFrame();
  loop.frames++;
  if (h.afterFrame) h.afterFrame(loop.steps);
  return 1;
}

void RunMainLoop(const MainLoopHooks& h, MainLoopState& loop) {
  while (MainLoopPass(h, loop)) {
  }
}
