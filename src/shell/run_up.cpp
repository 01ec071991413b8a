#include "shell/run_up.h"

#include <cstdio>
#include <cstring>

#include "core/console.h"
#include "core/fatal.h"
#include "platform/soundkit.h"
#include "script/script.h"
#include "script/script_state.h"
#include "script/timeline.h"
#include "shell/display.h"
#include "shell/music_steps.h"
#include "shell/run_limits.h"
#include "shell/shell_state.h"

namespace {

// The mixer runs a little ahead of the steps (the clock's increment is rounded
// down): at most some 7 frames a second of show, so two seconds cover hours.
constexpr int32_t HELD_AUDIO_FRAMES = 2 * SOUNDKIT_MIX_RATE;
constexpr int32_t PROGRESS_EVERY = 250;  // steps

void RunUpAfterFrame(int64_t steps) {
  RunUpRecord& r = shellState.runUp;
  if (r.label >= 0 ? scriptState.labelPassed[r.label] != 0 : steps >= r.targetSteps) {
    r.reached = 1;
    r.firstStep = r.label >= 0 ? steps - 1 : steps;  // a label: the step that passed it is the first shown
    return;
  }
  if (shellState.limits.showProgress && steps % PROGRESS_EVERY == 0) {
    char text[48];
    std::snprintf(text, sizeof text, "running up: %7.2f s ", StepSeconds(steps));
    ConsoleProgress(text);
  }
}

// A watched show that ends in its run-up (a jump past its end) keeps its
// window: --watch starts it again elsewhere. Errors end it as always.
void RunUpFatalExit(const char* message) {
  if (message || !shellState.watch.active) return FatalExit(message);
  shellState.runUp.ended = 1;
}

int RunUpPump() { return !shellState.runUp.ended && PumpMessages(); }

// From the start on the sound is written or heard.
void TurnSoundToStart() {
  const RunUpRecord& r = shellState.runUp;
  if (r.sound == RUN_UP_SOUND_HELD) SoundKitOfflineRelease(r.firstStep * AUDIO_FRAMES_PER_STEP);
  if (r.sound == RUN_UP_SOUND_DEVICE) SoundKitSwitchDevice(static_cast<SoundDeviceId>(r.device));
}

}  // namespace

void RunUpPrepareSound(const ShellOptions& o) {
  RunUpRecord& r = shellState.runUp;
  r = RunUpRecord{};
  if (!o.start.Given()) return;
  r.active = 1;
  if (o.mode == SHOW_MODE_CAPTURE || o.mode == SHOW_MODE_VIDEO) {
    r.sound = RUN_UP_SOUND_HELD;
    SoundKitOfflineHold(HELD_AUDIO_FRAMES);
  } else if (o.mode == SHOW_MODE_HEADLESS || (o.mode == SHOW_MODE_NORMAL && !o.musicTime)) {
    r.sound = RUN_UP_SOUND_DEVICE;
    r.device = o.mode == SHOW_MODE_HEADLESS && !o.audio ? SOUND_DEVICE_SILENT : 0;
    SoundKitOfflineOpenSink(OfflineAudioSink{nullptr, nullptr});
  }
}

int RunUpSetTarget(const StartPoint& start) {
  RunUpRecord& r = shellState.runUp;
  if (!r.active) return 1;
  if (!start.label[0]) {
    r.targetSteps = StepAtSeconds(start.seconds);
    return 1;
  }
  r.label = FindLabel(start.label);
  if (r.label >= 0) return 1;
  const ScriptState& s = scriptState;
  std::fprintf(stderr, "velmora: --start: the script has no label [%s]; its labels:", start.label);
  for (int32_t i = 0; i < s.labels.size(); ++i) std::fprintf(stderr, " %s", s.labels[i].name);
  std::fprintf(stderr, "%s\n", s.labels.size() ? "" : " none");
  return 0;
}

int32_t RunUp(MainLoopState& loop) {
  RunUpRecord& r = shellState.runUp;
  if (!r.active) return RUN_UP_REACHED;
  // A label passed before the first step (in the start-up run) and time 0 need no run-up.
  r.reached = r.label >= 0 ? scriptState.labelPassed[r.label] != 0 : r.targetSteps == 0;
  bool presentFirst = false;
  if (!r.reached) {
    // Every step drawn, as capture draws them, but none presented.
    MainLoopHooks hooks = MusicTimeHooks(DrawFrame, RunUpAfterFrame);
    hooks.fatalExit = RunUpFatalExit;
    hooks.pumpMessages = RunUpPump;
    while (!r.reached && MusicStep(hooks, loop)) {
    }
    ConsoleEndLine();
    if (!r.reached) return ScriptTerminated() && !shellState.fatalError ? RUN_UP_PAST_END : RUN_UP_QUIT;
    presentFirst = r.label >= 0;
  }
  TurnSoundToStart();
  if (r.label >= 0)
    std::fprintf(stderr, "velmora: [%s] is first reached at %.2f s of music\n",
                 scriptState.labels[r.label].name, StepSeconds(r.firstStep));
  RunLimitsStartAt(r.firstStep, r.firstStep * AUDIO_FRAMES_PER_STEP);
  if (presentFirst) {
    // The step that passed the label is the first one shown: its frame is drawn already.
    const DisplaySettings& s = shellState.settings;
    Present(ShownFrame(), s.screenWidth * s.screenHeight);
    loop.frames++;
    r.presentedFirst = 1;
  }
  return RUN_UP_REACHED;
}
