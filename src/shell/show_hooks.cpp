// The main loop's hooks for the real show.
#include "core/fatal.h"
#include "script/script.h"
#include "shell/display.h"
#include "shell/main_loop.h"
#include "shell/shell_state.h"
#include "sound/clock.h"

namespace {

void WaitInRealTime(int32_t) {}  // the player thread moves the clock; poll again at once

void DrawAndPresent() {
  DrawFrame();
  const DisplaySettings& s = shellState.settings;
  Present(ShownFrame(), s.screenWidth * s.screenHeight);
}

}  // namespace

MainLoopHooks ShowMainLoopHooks() {
  return MainLoopHooks{
      .pumpMessages = PumpMessages,
      .clock = TimerTicks,
      .waitForClock = WaitInRealTime,
      .stepUniverses = StepUniverses,
      .runTo = RunTo,
      .setScriptTime = SetScriptTime,
      .terminated = ScriptTerminated,
      .drawFrame = DrawAndPresent,
      .fatalExit = FatalExit,
      .afterFrame = nullptr,
      .maxStepsPerBatch = 0,
  };
}
