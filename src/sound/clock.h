#pragma once
// The music clock and the tempo of the sound tick. `timerTicks` counts
// 1/1048576 s of played music; the sound tick, run by the sound kit in step
// with the mixed audio, advances it by `tickIncrement`, so it gains about
// 1048576 per second whatever the tempo.
//
// Threads: the tick writes `timerTicks` and `songTicks`, which the main thread
// reads without a lock. The tempo fields change in the tick (tempo events)
// and in song commands on the main thread, which hold the sound kit's lock.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

constexpr int32_t TIMER_TICKS_PER_SECOND = 1 << 20;
constexpr int32_t PLAYER_THREAD_RATE = 20;  // the player thread sleeps 1000 / 20 / 2 ms

using SoundTickHook = void (*)();

struct SoundState {
  std::atomic<int32_t> timerTicks{0};
  std::atomic<int32_t> songTicks{0};  // song ticks since StartMidi, + tickDivider per tick
  int32_t ticksPerSecond = 200;       // song ticks per second
  int32_t tickDivider = 1;            // the tick runs at ticksPerSecond / tickDivider Hz
  int32_t tickIncrement = TIMER_TICKS_PER_SECOND / 200;

  // What the tick runs between advancing the clock and counting the song
  // tick: the sequencer's due events and the voice updates.
  SoundTickHook sequencerTick = nullptr;
  // MIDI start-up values of the sequencer and synthesizer (note table, pans,
  // voices, maps, error text), run first by the MIDI start-up.
  SoundTickHook midiStartup = nullptr;

  bool midiStarted = false;

  // Every tick wakes the threads waiting for the clock to move (the main loop
  // between its steps), so they need not poll it.
  std::mutex clockMutex;
  std::condition_variable clockAdvanced;

  // Player thread (the platform's poller): polls the sound kit until the stop
  // request is set; it clears the request as it ends.
  std::atomic<int32_t> stopRequest{0};
  int32_t sleepMs = 1000 / PLAYER_THREAD_RATE / 2;
};

extern SoundState soundState;

// Back to the values at program start (hooks included); stops the player
// thread if it runs.
void SoundStateReset();

int32_t TimerTicks();
void SetTimerTicks(int32_t value);

// Sleeps until timerTicks has reached `position` (compared by their 32-bit
// difference, so across the wrap) or timeoutMs have passed, woken by each tick.
// True when the clock has reached it.
bool WaitForTimerTicks(int32_t position, int32_t timeoutMs);

// Tells the sound kit the update rate 100 * ticksPerSecond / tickDivider
// (hundredths of Hz) and sets tickIncrement = tickDivider * 2^20 / ticksPerSecond.
// Returns the kit's result (0 on success).
int ApplyRate();

void SetSequencerTick(SoundTickHook hook);
void SetMidiStartupHook(SoundTickHook hook);

// The sound tick, called by the sound kit's poll.
void RunSoundTick();
