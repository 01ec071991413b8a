/*
 * Turns saved files and keys into a requested action that ends the running show and tells where
 * the next one starts. WatchHooks puts WatchPump and WatchAfterFrame into the main loop; the pump
 * gathers saves, runs one check at a time in a child process and returns 0 once an action is set.
 * WatchNextStart then gives the start for that action, and WatchShown clears it when the new show
 * stands there. All of this shares shellState.watch, which WatchBegin resets.
 */
#include "shell/watch.h"

#include <cstdio>
#include <cstring>

#include "core/console.h"
#include "core/file.h"
#include "platform/file_watch.h"
#include "platform/soundkit.h"
#include "script/script_state.h"
#include "shell/display.h"
#include "shell/music_steps.h"
#include "shell/run_limits.h"
#include "shell/shell_state.h"
#include "shell/watch_testing.h"

namespace {

// Editors save in more than one write (a backup, a rename, the file): the
// check begins once the files stood still this long.
constexpr int64_t QUIET_NS = 100'000'000;
constexpr int64_t JUMP_STEPS = 5 * STEPS_PER_SECOND;
constexpr const char* SELF = "/proc/self/exe";  // this program, for its --check

WatchTestingHooks testing;

void WatchFile(const char* diskFile) { FileWatchAdd(diskFile); }

void UpdateTitle() {
  const WatchRecord& w = shellState.watch;
  const ScriptState& s = scriptState;
  char title[160];
  std::snprintf(title, sizeof title, "Velmora Demo - %.1f s%s%s%s%s", StepSeconds(w.steps),
                s.lastLabel >= 0 ? "  [" : "", s.lastLabel >= 0 ? s.labels[s.lastLabel].name : "",
                s.lastLabel >= 0 ? "]" : "", w.paused ? "  (paused)" : "");
  // This runs after every frame, but the text counts tenths of a second, so the backend is called
  // only when the text has changed.
  if (shellState.watch.title == title) return;
  shellState.watch.title = title;
  const DisplayState& d = shellState.display;
  if (d.windowOpen && d.backend && d.backend->setTitle) d.backend->setTitle(title);
}

void StartCheck() {
  WatchRecord& w = shellState.watch;
  const char* const argv[] = {testing.checkProgram ? testing.checkProgram : SELF, "--check", nullptr};
  // Saves made during the check overwrite savedFile, so the messages about this check use a copy.
  // With saves back at 0, the next save counts as the first of a new batch.
  w.checkedFile = w.savedFile;
  w.saves = 0;
  if (ChildStart(&w.check, argv)) return;
  ConsoleEndLine();
  std::fprintf(stderr, "velmora: --watch: %s changed, but the check could not be started\n",
               w.checkedFile.c_str());
}

// A save's verdict: the show is built again, or it goes on and the problems are told once.
void TakeVerdict() {
  WatchRecord& w = shellState.watch;
  // The child may have read the files before or after the newer save, so its verdict is dropped.
  // That save also raised saves above 0, which makes FollowSaves start another check.
  if (w.checkStale) {  // newer saves wait for a check of their own
    w.checkStale = 0;
    return;
  }
  ConsoleEndLine();
  if (w.check.status == 0) {
    w.refused = 0;
    w.jumpedFrom = -1;  // a show made shorter by the save starts from the beginning
    w.action = WATCH_ACTION_RELOAD;
    w.restartStep = w.steps;
    std::fprintf(stderr, "velmora: --watch: %s changed: the show is built again at %.2f s\n",
                 w.checkedFile.c_str(), StepSeconds(w.steps));
    return;
  }
  w.refused = 1;
  // The refused save's time is dropped, so the delay WatchShown reports counts from the next save.
  w.savedNs = 0;
  w.refusal = w.check.output;
  if (w.refusal.empty() || w.refusal.back() != '\n') w.refusal += '\n';
  std::fprintf(stderr, "velmora: --watch: %s changed, but the check refuses it; the show goes on:\n%s",
               w.checkedFile.c_str(), w.refusal.c_str());
}

// The saves since the last look, and the check of them once they stand still.
void FollowSaves() {
  WatchRecord& w = shellState.watch;
  char path[FILE_WATCH_PATH_MAX];
  while (FileWatchNext(path, sizeof path)) {
    if (w.saves++ == 0) std::snprintf(w.savedFile, sizeof w.savedFile, "%s", path);
    // savedNs keeps the first save of a batch and quietUntilNs follows the last. Saves noticed at
    // 0, 40 and 90 ms lead to one check, at 190 ms or later, while the reported delay counts from
    // 0.
    if (w.savedNs == 0) w.savedNs = SteadyNowNs();
    w.quietUntilNs = SteadyNowNs() + QUIET_NS;
    if (w.check.pid > 0) w.checkStale = 1;
  }
  if (w.check.pid > 0 && !ChildPoll(&w.check)) TakeVerdict();
  if (w.saves > 0 && w.check.pid <= 0 && SteadyNowNs() >= w.quietUntilNs) StartCheck();
}

int WatchPump() {
  if (!PumpMessages()) return 0;
  FollowSaves();
  if (testing.pumped) testing.pumped();
  // Keys and saves have both been handled by now, so an action set by either ends the loop in this
  // same call.
  return shellState.watch.action == WATCH_ACTION_NONE;
}

void WatchAfterFrame(int64_t steps) {
  WatchRecord& w = shellState.watch;
  // Stored before the hooks run, so a reload requested from one of them restarts at this frame and
  // not the one before.
  w.steps = steps;
  if (w.modeAfterFrame) w.modeAfterFrame(steps);
  if (testing.afterFrame) testing.afterFrame(steps);
  UpdateTitle();
}

// The music clock stands while the sound kit mixes for the offline device, which only mixes when asked.
void TogglePause() {
  WatchRecord& w = shellState.watch;
  if (!w.paused) {
    // Read before the switch: afterwards it would name the offline device, and resuming would
    // leave the clock standing.
    w.resumeDevice = SoundKitCurrentDevice();
    SoundKitOfflineOpenSink(OfflineAudioSink{nullptr, nullptr});
    SoundKitSwitchDevice(SOUND_DEVICE_OFFLINE);
  } else {
    SoundKitSwitchDevice(static_cast<SoundDeviceId>(w.resumeDevice));
  }
  w.paused = !w.paused;
  UpdateTitle();
}

void Jump(int64_t step) {
  WatchRecord& w = shellState.watch;
  // A jump builds the show again from the files on disk, so it is turned away after a refusal
  // until a later check passes.
  if (w.refused) {
    ConsoleEndLine();
    std::fprintf(stderr, "velmora: --watch: the files saved last do not pass the check: mend them first\n");
    return;
  }
  w.action = WATCH_ACTION_JUMP;
  w.jumpedFrom = w.steps;
  // Left at 3 s asks for -2 s and gets the beginning.
  w.restartStep = step < 0 ? 0 : step;
}

}  // namespace

int WatchBegin() {
  char why[160];
  if (!FileWatchOpen(why, sizeof why)) {
    std::fprintf(stderr, "velmora: --watch: %s\n", why);
    return 0;
  }
  shellState.watch = WatchRecord{};
  shellState.watch.active = 1;
  FileWatchAdd("test.scr");
  SetFileOpenObserver(WatchFile);
  return 1;
}

void WatchHooks(MainLoopHooks* hooks) {
  // The hooks must still hold the mode's own afterFrame: if they were passed here twice,
  // WatchAfterFrame would call itself without end.
  shellState.watch.modeAfterFrame = hooks->afterFrame;
  hooks->afterFrame = WatchAfterFrame;
  hooks->pumpMessages = WatchPump;
}

void WatchShown(int64_t firstStep) {
  WatchRecord& w = shellState.watch;
  w.loads++;
  w.steps = firstStep;
  w.action = WATCH_ACTION_NONE;
  w.paused = 0;
  if (w.loads == 1)
    std::fprintf(stderr, "velmora: --watch: watching %d files; a save that passes --check is shown at once\n",
                 static_cast<int>(FileWatchCount()));
  // savedNs is 0 after a jump with no save pending, and then no delay is reported.
  if (w.loads > 1 && w.savedNs > 0) {
    ConsoleEndLine();
    std::fprintf(stderr, "velmora: --watch: the show goes on at %.2f s, %.2f s after the save\n",
                 StepSeconds(firstStep), static_cast<double>(SteadyNowNs() - w.savedNs) / 1e9);
  }
  w.savedNs = 0;
  if (testing.shown) testing.shown(w.loads);
  UpdateTitle();
}

int WatchNextStart(StartPoint* start) {
  WatchRecord& w = shellState.watch;
  // A posted quit or a fatal error wins over a reload or jump requested in the same run.
  if (!w.active || w.action == WATCH_ACTION_NONE || shellState.quitPosted || shellState.fatalError) return 0;
  *start = StartPoint{};
  start->seconds = StepSeconds(w.restartStep);
  return 1;
}

int WatchPastEnd(int64_t endSteps, StartPoint* start) {
  WatchRecord& w = shellState.watch;
  if (!w.active || shellState.quitPosted) return 0;
  std::fprintf(stderr, "velmora: --watch: the show ends at %.2f s; it goes on at %.2f s\n",
               StepSeconds(endSteps), StepSeconds(w.jumpedFrom > 0 ? w.jumpedFrom : 0));
  *start = StartPoint{};
  start->seconds = StepSeconds(w.jumpedFrom > 0 ? w.jumpedFrom : 0);
  // A jump from 58 s to 63 s in a show that ends at 60 s goes on at 58 s. Forgetting that point
  // means that if 58 s also proves to be past the end, the next try starts at 0 and does not
  // repeat the same failing start.
  w.jumpedFrom = -1;
  return 1;
}

void WatchKey(int32_t eventKind) {
  WatchRecord& w = shellState.watch;
  if (!w.active) return;
  if (eventKind == VIDEO_EVENT_KEY_SPACE) TogglePause();
  if (eventKind == VIDEO_EVENT_KEY_LEFT) Jump(w.steps - JUMP_STEPS);
  if (eventKind == VIDEO_EVENT_KEY_RIGHT) Jump(w.steps + JUMP_STEPS);
  if (eventKind == VIDEO_EVENT_KEY_HOME) Jump(0);
}

void WatchEnd() {
  WatchRecord& w = shellState.watch;
  ChildKill(&w.check);
  if (!w.active) return;
  // Removed before the watch closes, so files opened later are not added to a closed watch.
  SetFileOpenObserver(nullptr);
  FileWatchClose();
  w.active = 0;
}

void WatchTestingSetHooks(const WatchTestingHooks& hooks) { testing = hooks; }

void WatchTestingReload() {
  WatchRecord& w = shellState.watch;
  w.action = WATCH_ACTION_RELOAD;
  w.restartStep = w.steps;
}
