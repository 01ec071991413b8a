#include "sound/clock.h"

#include <chrono>

#include "platform/soundkit.h"
#include "platform/thread.h"
#include "sound/player_thread.h"

SoundState soundState;

void SoundStateReset() {
  StopPlayThread();
  soundState.timerTicks = 0;
  soundState.songTicks = 0;
  soundState.ticksPerSecond = 200;
  soundState.tickDivider = 1;
  soundState.tickIncrement = TIMER_TICKS_PER_SECOND / 200;
  soundState.sequencerTick = nullptr;
  soundState.midiStartup = nullptr;
  soundState.midiStarted = false;
}

int32_t TimerTicks() { return soundState.timerTicks.load(std::memory_order_acquire); }

void SetTimerTicks(int32_t value) { soundState.timerTicks.store(value, std::memory_order_release); }

namespace {

bool Reached(int32_t position) {
  return static_cast<int32_t>(static_cast<uint32_t>(position) - static_cast<uint32_t>(TimerTicks())) <= 0;
}

}  // namespace

bool WaitForTimerTicks(int32_t position, int32_t timeoutMs) {
  if (!PlatformHasThreads()) {
    // Nothing moves the clock while this waits: the sound poll runs only when
    // the platform has its turn, so the wait hands it over a millisecond at a time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!Reached(position)) {
      if (std::chrono::steady_clock::now() >= end) return false;
      PlatformSleepMs(1);
    }
    return true;
  }
  SoundState& s = soundState;
  std::unique_lock<std::mutex> lock(s.clockMutex);
  return s.clockAdvanced.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return Reached(position); });
}

int ApplyRate() {
  SoundKitGuard hold;
  SoundState& s = soundState;
  if (s.ticksPerSecond <= 0 || s.tickDivider <= 0) return SOUNDKIT_ERR_ARGUMENT;
  int result = SoundKitSetUpdateRate(100 * s.ticksPerSecond / s.tickDivider);
  s.tickIncrement = int32_t((int64_t(s.tickDivider) * TIMER_TICKS_PER_SECOND) / s.ticksPerSecond);
  return result;
}

void SetSequencerTick(SoundTickHook hook) {
  SoundKitGuard hold;
  soundState.sequencerTick = hook;
}

void SetMidiStartupHook(SoundTickHook hook) { soundState.midiStartup = hook; }

void RunSoundTick() {
  SoundState& s = soundState;
  // Wraps like the 32-bit counter it is (after about 34 minutes).
  s.timerTicks.store(int32_t(uint32_t(s.timerTicks.load()) + uint32_t(s.tickIncrement)),
                     std::memory_order_release);
  {
    // Taken so that a waiter between its test of the clock and its sleep
    // cannot miss this wake-up.
    std::lock_guard<std::mutex> waiters(s.clockMutex);
  }
  s.clockAdvanced.notify_all();
  if (s.sequencerTick) s.sequencerTick();
  s.songTicks.store(s.songTicks.load() + s.tickDivider);
}
