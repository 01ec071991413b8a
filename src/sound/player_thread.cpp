#include "sound/player_thread.h"

#include <cstdlib>

#include "platform/soundkit.h"
#include "platform/thread.h"
#include "sound/clock.h"
#include "sound/player_thread_testing.h"

namespace {

bool simulateCreateFailure = false;  // set by tests only

bool PlayerPoll() {
  if (soundState.stopRequest.load()) {
    soundState.stopRequest.store(0);
    return false;
  }
  SoundKitPoll();  // reports its own errors
  return true;
}

// A process ended by exit() (the rasterizer's "TRI-Exception", a window-system
// error handler) must not destroy a running thread, which aborts instead of
// giving the exit status.
void StopAtExit() { StopPlayThread(); }

}  // namespace

int StartPlayThread(int rate) {
  if (PlatformPollerRunning()) return 1;
  static const bool stopsAtExit = std::atexit(StopAtExit) == 0;
  (void)stopsAtExit;
  int sleepMs = rate > 0 ? 1000 / rate / 2 : 1000 / PLAYER_THREAD_RATE / 2;
  soundState.sleepMs = sleepMs;
  soundState.stopRequest.store(0);
  if (simulateCreateFailure || !PlatformStartPoller(PlayerPoll, sleepMs)) {
    SoundKitReportError("StartPlayThread: Couldn't create player thread!");
    return 0;
  }
  return 1;
}

void StopPlayThread() {
  if (!PlatformPollerRunning()) return;
  soundState.stopRequest.store(1);
  PlatformJoinPoller();  // the last poll clears the request
}

bool PlayThreadRunning() { return PlatformPollerRunning(); }

void SimulatePlayThreadFailure(bool fail) { simulateCreateFailure = fail; }
