#include "shell/main_loop.h"

#include "shell/music_steps.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A show the test drives: its own music clock, a drawing cost in clock
// units, and a record of what ran when.
struct FakeShow {
  int32_t clock = 0;
  int32_t advancePerWait = 1000;  // the clock's progress while the loop waits
  int32_t drawCost = 0;           // how far the clock moves while a frame is drawn
  int32_t framesToRun = 10;
  int32_t terminateAtStep = -1;
  int32_t runToWaitsEvery = 1;  // RunTo returns 1 on every n-th call
  int32_t runToCalls = 0;
  int32_t steps = 0;
  int32_t waits = 0;
  int32_t fatalExits = 0;
  bool quit = false;
  float scriptTime = 0.0f;
  std::vector<int32_t> stepsPerFrame;
  std::vector<int32_t> clockAtFrame;
  std::vector<float> scriptTimes;
  int32_t stepsAtLastFrame = 0;
};

FakeShow show;

int Pump() { return show.quit ? 0 : 1; }
int32_t Clock() { return show.clock; }
// The fake clock wraps like the real one; a loop that waits far too long gives up.
void Advance(int32_t ticks) { show.clock = static_cast<int32_t>(static_cast<uint32_t>(show.clock) + ticks); }
void Wait(int32_t) {
  show.waits++;
  Advance(show.advancePerWait);
  if (show.waits > 1000000) show.quit = true;
}
void Step() { show.steps++; }
int RunToFake() { return ++show.runToCalls % show.runToWaitsEvery == 0; }
void SetTime(float t) { show.scriptTimes.push_back(t); }
bool Terminated() { return show.terminateAtStep >= 0 && show.steps >= show.terminateAtStep; }
void Draw() {
  show.stepsPerFrame.push_back(show.steps - show.stepsAtLastFrame);
  show.stepsAtLastFrame = show.steps;
  show.clockAtFrame.push_back(show.clock);
  Advance(show.drawCost);
  if (static_cast<int32_t>(show.stepsPerFrame.size()) >= show.framesToRun) show.quit = true;
}
void Fatal(const char* message) {
  EXPECT_EQ(message, nullptr);
  show.fatalExits++;
  show.quit = true;
}

MainLoopHooks FakeHooks(int32_t maxSteps = 0) {
  return MainLoopHooks{
      .pumpMessages = Pump,
      .clock = Clock,
      .waitForClock = Wait,
      .stepUniverses = Step,
      .runTo = RunToFake,
      .setScriptTime = SetTime,
      .terminated = Terminated,
      .drawFrame = Draw,
      .fatalExit = Fatal,
      .afterFrame = nullptr,
      .maxStepsPerBatch = maxSteps,
  };
}

class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { show = FakeShow{}; }
};

TEST_F(MainLoopTest, SlowDrawingRunsSeveralStepsPerFrame) {
  show.drawCost = STEP_TICKS * 7 / 2;  // 3.5 steps of music per frame
  show.framesToRun = 20;
  MainLoopState loop;
  RunMainLoop(FakeHooks(), loop);
  ASSERT_EQ(show.stepsPerFrame.size(), 20u);
  EXPECT_EQ(show.stepsPerFrame[0], 1);  // the clock starts at 0: one step, then the first frame
  for (size_t i = 1; i < show.stepsPerFrame.size(); i++) {
    EXPECT_GE(show.stepsPerFrame[i], 3) << i;
    EXPECT_LE(show.stepsPerFrame[i], 4) << i;
  }
  // The steps have caught up with the clock: the step position is at least the clock.
  EXPECT_GE(loop.stepPosition, show.clockAtFrame.back());
  EXPECT_EQ(loop.steps, show.steps);
  EXPECT_EQ(loop.frames, 20);
}

TEST_F(MainLoopTest, FastDrawingWaitsForTheClockBeforeTheNextFrame) {
  show.advancePerWait = 1000;
  show.framesToRun = 6;
  MainLoopState loop;
  RunMainLoop(FakeHooks(), loop);
  ASSERT_EQ(show.stepsPerFrame.size(), 6u);
  for (size_t i = 0; i < show.stepsPerFrame.size(); i++) {
    EXPECT_EQ(show.stepsPerFrame[i], 1) << i;
    // Frame i follows step i, which starts only once the clock reached i steps.
    EXPECT_GE(show.clockAtFrame[i], static_cast<int32_t>(i) * STEP_TICKS) << i;
    EXPECT_LT(show.clockAtFrame[i], static_cast<int32_t>(i) * STEP_TICKS + 1000) << i;
  }
  EXPECT_EQ(show.waits, (5 * STEP_TICKS + 999) / 1000);
}

TEST_F(MainLoopTest, ScriptClockFollowsTheStepPositionFromTheBaseTime) {
  show.drawCost = STEP_TICKS * 2;
  show.framesToRun = 4;
  MainLoopState loop;
  loop.baseTime = 1.25f;
  RunMainLoop(FakeHooks(), loop);
  ASSERT_EQ(static_cast<int64_t>(show.scriptTimes.size()), loop.steps);
  for (size_t i = 0; i < show.scriptTimes.size(); i++) {
    float expected = static_cast<float>(1.25 + (i + 1) * STEP_TICKS * 9.5367431640625e-07);
    EXPECT_EQ(show.scriptTimes[i], expected) << i;
  }
  EXPECT_EQ(StepScriptTime(0.0f, 50 * STEP_TICKS), static_cast<float>(50 * 20971 / 1048576.0));
}

TEST_F(MainLoopTest, RunToIsCalledUntilItWaits) {
  show.runToWaitsEvery = 3;
  show.framesToRun = 2;
  MainLoopState loop;
  RunMainLoop(FakeHooks(), loop);
  EXPECT_EQ(show.runToCalls, 3 * show.steps);
}

TEST_F(MainLoopTest, TerminateEndsWithoutAnotherFrame) {
  show.drawCost = STEP_TICKS;
  show.terminateAtStep = 3;
  show.framesToRun = 100;
  MainLoopState loop;
  RunMainLoop(FakeHooks(), loop);
  EXPECT_EQ(show.fatalExits, 1);
  EXPECT_EQ(show.stepsAtLastFrame, 2);  // the frame after step 3 is never drawn
}

TEST_F(MainLoopTest, CaptureTakesOneFrameForEveryStep) {
  show.drawCost = STEP_TICKS * 5;  // far behind the clock: still one step per frame
  show.framesToRun = 8;
  MainLoopState loop;
  RunMainLoop(FakeHooks(1), loop);
  for (int32_t n : show.stepsPerFrame) EXPECT_EQ(n, 1);
  EXPECT_EQ(loop.steps, 8);
}

// After about 34 minutes the clock wraps to negative values ahead of the step
// position: the show goes on, one step per frame, and the script clock keeps counting.
TEST_F(MainLoopTest, ShowGoesOnWhereTheClockWraps) {
  const int64_t stepsBefore = INT32_MAX / STEP_TICKS - 1;  // two steps before the wrap
  MainLoopState loop;
  loop.steps = stepsBefore;
  loop.stepPosition = static_cast<int32_t>(stepsBefore * STEP_TICKS);
  show.clock = loop.stepPosition;
  show.framesToRun = 10;
  RunMainLoop(FakeHooks(), loop);
  ASSERT_EQ(show.stepsPerFrame.size(), 10u);
  for (int32_t n : show.stepsPerFrame) EXPECT_EQ(n, 1);
  EXPECT_LT(show.clockAtFrame.back(), 0);  // the clock did wrap
  ASSERT_EQ(show.scriptTimes.size(), 10u);
  for (size_t i = 0; i < show.scriptTimes.size(); i++) {
    EXPECT_EQ(show.scriptTimes[i],
              StepScriptTime(0.0f, (stepsBefore + 1 + static_cast<int64_t>(i)) * STEP_TICKS));
    EXPECT_GT(show.scriptTimes[i], 2047.0f) << i;
  }
}

// The stepper on music time: each call waits for the clock as long as it must,
// then runs exactly one step and its frame; once the show has ended it runs nothing.
TEST_F(MainLoopTest, MusicStepRunsOneStepAndItsFrameACall) {
  show.advancePerWait = STEP_TICKS / 3;  // several waits before each step
  show.terminateAtStep = 5;
  show.framesToRun = 100;
  MainLoopState loop;
  const MainLoopHooks hooks = FakeHooks(1);
  for (int32_t i = 1; i <= 4; i++) {
    ASSERT_EQ(MusicStep(hooks, loop), 1);
    EXPECT_EQ(loop.steps, i);
    EXPECT_EQ(loop.frames, i);
    EXPECT_GE(show.clock, (i - 1) * STEP_TICKS);  // the step began only once the clock had reached it
  }
  EXPECT_GT(show.waits, 4);
  EXPECT_EQ(MusicStep(hooks, loop), 1);  // step 5 runs and ends the show: no frame
  EXPECT_EQ(loop.frames, 4);
  EXPECT_EQ(show.fatalExits, 1);
  EXPECT_EQ(MusicStep(hooks, loop), 0);
  EXPECT_EQ(loop.steps, 5);
  EXPECT_EQ(StepAtSeconds(0.1), 5);  // not 4: 0.1 × 50 lies a hair under 5 in binary
  EXPECT_EQ(StepAtSeconds(20.019), 1000);
  EXPECT_DOUBLE_EQ(StepSeconds(1000), 20.0);
}

TEST_F(MainLoopTest, QuitBeforeAnythingRunsNothing) {
  show.quit = true;
  MainLoopState loop;
  RunMainLoop(FakeHooks(), loop);
  EXPECT_EQ(show.steps, 0);
  EXPECT_TRUE(show.stepsPerFrame.empty());
}

}  // namespace
