// The main loop's hooks for the real show.
#include "core/fatal.h"
#include "script/script.h"
#include "shell/display.h"
#include "shell/main_loop.h"
#include "shell/shell_state.h"
#include "sound/clock.h"

namespace {

// Window messages are looked at again at least this often while the clock stands.
constexpr int32_t CLOCK_WAIT_TIMEOUT_MS = 10;

// Sleeps until the player thread's tick moves the clock past the next step,
// instead of polling it: the show takes no processor while it waits.
void WaitInRealTime(int32_t stepPosition) { WaitForTimerTicks(stepPosition, CLOCK_WAIT_TIMEOUT_MS); }

}  // namespace

void DrawAndPresent() {
  DrawFrame();
  const DisplaySettings& s = shellState.settings;
  Present(ShownFrame(), s.screenWidth * s.screenHeight);
}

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
