#include "sound/player_thread.h"

#include <chrono>
#include <cstdlib>
#include <system_error>

#include "platform/soundkit.h"
#include "sound/clock.h"
#include "sound/player_thread_testing.h"

namespace {

constexpr int STOP_WAIT_MS = 12;

bool simulateCreateFailure = false;  // set by tests only

void PlayerLoop(int sleepMs) {
  SoundKitRaiseThreadPriority();
  for (;;) {
    if (soundState.stopRequest.load()) {
      soundState.stopRequest.store(0);
      return;
    }
    SoundKitPoll();  // reports its own errors
    std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
  }
}

// A process ended by exit() (the rasterizer's "TRI-Exception", a window-system
// error handler) must not destroy a running std::thread, which aborts instead
// of giving the exit status.
void StopAtExit() {
  if (!soundState.playerThread.joinable()) return;
  if (soundState.playerThread.get_id() == std::this_thread::get_id()) {
    soundState.playerThread.detach();
    return;
  }
  StopPlayThread();
}

}  // namespace

int StartPlayThread(int rate) {
  if (soundState.playerThread.joinable()) return 1;
  static const bool stopsAtExit = std::atexit(StopAtExit) == 0;
  (void)stopsAtExit;
  int sleepMs = rate > 0 ? 1000 / rate / 2 : 1000 / PLAYER_THREAD_RATE / 2;
  soundState.sleepMs = sleepMs;
  soundState.stopRequest.store(0);
  try {
    if (simulateCreateFailure)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    soundState.playerThread = std::thread(PlayerLoop, sleepMs);
  } catch (const std::system_error&) {
    SoundKitReportError("StartPlayThread: Couldn't create player thread!");
    return 0;
  }
  return 1;
}

void StopPlayThread() {
  if (!soundState.playerThread.joinable()) return;
  soundState.stopRequest.store(1);
  while (soundState.stopRequest.load())
    std::this_thread::sleep_for(std::chrono::milliseconds(STOP_WAIT_MS));
  soundState.playerThread.join();
}

bool PlayThreadRunning() { return soundState.playerThread.joinable(); }

void SimulatePlayThreadFailure(bool fail) { simulateCreateFailure = fail; }
