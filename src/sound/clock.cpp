#include "sound/clock.h"

#include "platform/soundkit.h"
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
  if (s.sequencerTick) s.sequencerTick();
  s.songTicks.store(s.songTicks.load() + s.tickDivider);
}
