#pragma once
// The main loop: fixed steps of STEP_TICKS against the music clock, one frame
// after each batch of steps. Everything it calls goes through the hooks, so
// tests can drive it with a clock of their own.

#include <cstdint>

constexpr int32_t STEP_TICKS = 20971;                 // 1/50 s in units of 2^-20 s
constexpr double TICK_SECONDS = 9.5367431640625e-07;  // 2^-20

struct MainLoopHooks {
  int (*pumpMessages)();  // 0 when the quit message arrived
  int32_t (*clock)();     // the music clock timerTicks
  // Called when the next step lies ahead of the clock; the real-time loop does
  // nothing (it polls again at once), capture mixes sound to move the clock.
  void (*waitForClock)(int32_t stepPosition);
  void (*stepUniverses)();
  int (*runTo)();
  void (*setScriptTime)(float seconds);
  bool (*terminated)();
  void (*drawFrame)();  // draw "global" and present it
  void (*fatalExit)(const char* message);
  void (*afterFrame)(int64_t stepsRun);  // may be null
  int32_t maxStepsPerBatch;              // 0: as many as the clock asks
};

struct MainLoopState {
  int32_t stepPosition = 0;  // wraps with the clock
  float baseTime = 0.0f;
  int64_t steps = 0;  // steps run; steps × STEP_TICKS is the position without the wrap
  int64_t frames = 0;
};

// The hooks of the show (script engine, sound clock, output window).
MainLoopHooks ShowMainLoopHooks();

// The show's drawFrame: "global" drawn and presented.
void DrawAndPresent();

// One pass of the loop: a wait for the clock, or a batch of steps and its
// frame. 0 once the quit message has arrived.
int MainLoopPass(const MainLoopHooks& hooks, MainLoopState& loop);

// Runs passes until the quit message.
void RunMainLoop(const MainLoopHooks& hooks, MainLoopState& loop);

// scriptTime after a step: base time + step position × 2^-20, stored as single precision.
float StepScriptTime(float baseTime, int64_t stepPosition);
