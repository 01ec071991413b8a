// The music clock: the sound tick's rate and increment, and timerTicks
// against the audio mixed.

#include <chrono>
#include <climits>
#include <future>
#include <vector>

#include "sound/player_thread.h"
#include "sound_test_env.h"

namespace {

class ClockTest : public SoundTestBase {};

TEST_F(ClockTest, StartupClearsTheClockAndTicksAt200Hz) {
  SetTimerTicks(12345);
  StartOffline();
  EXPECT_EQ(TimerTicks(), 0);
  EXPECT_EQ(soundState.ticksPerSecond, 200);
  EXPECT_EQ(soundState.tickDivider, 1);
  EXPECT_EQ(soundState.tickIncrement, 5242);
  ASSERT_EQ(SoundKitOfflineMix(SOUNDKIT_MIX_RATE), 0);
  EXPECT_EQ(TimerTicks(), 200 * 5242);  // about 1048576 per second of audio
  EXPECT_EQ(soundState.songTicks.load(), 200);
  ASSERT_EQ(SoundKitOfflineMix(SOUNDKIT_MIX_RATE / 2), 0);
  EXPECT_EQ(TimerTicks(), 300 * 5242);
}

// The main loop sleeps in WaitForTimerTicks between steps: it must come back
// when a tick moves the clock to the position (also across the wrap), and
// when the time is up without one.
TEST_F(ClockTest, WaitingForTheClockEndsAtTheTickThatReachesIt) {
  struct Case {
    int32_t clock, position;
    bool reached;
  };
  for (const Case& c :
       {Case{1000, 1000, true}, Case{1001, 1000, true}, Case{999, 1000, false},
        Case{INT32_MIN + 5, INT32_MAX - 5, true}, Case{INT32_MAX - 5, INT32_MIN + 5, false}}) {
    SetTimerTicks(c.clock);
    EXPECT_EQ(WaitForTimerTicks(c.position, 1), c.reached) << c.clock << " " << c.position;
  }

  SetTimerTicks(0);
  soundState.tickIncrement = 100;
  const int32_t position = 250;  // reached by the third tick
  // A long timeout: coming back in time means the tick woke the waiter.
  std::future<bool> waiter =
      std::async(std::launch::async, [&] { return WaitForTimerTicks(position, 600000); });
  for (int tick = 0; tick < 3; tick++) {
    EXPECT_NE(waiter.wait_for(std::chrono::milliseconds(20)), std::future_status::ready) << tick;
    RunSoundTick();
  }
  ASSERT_EQ(waiter.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_TRUE(waiter.get());
}

TEST_F(ClockTest, ApplyRateSetsIncrementAndTickRate) {
  struct Case {
    int32_t ticksPerSecond, tickDivider, increment, ticksPerSecondOfAudio;
  };
  const Case cases[] = {
      {200, 1, 5242, 200},  // before any song
      {192, 1, 5461, 192},  // division 96 at 120 beats per minute
      {960, 8, 8738, 120},  // division 480 at 120 beats per minute
      {96, 1, 10922, 96},   // division 96 until the first tempo event
      {160, 1, 6553, 160},  // division 96 at 100 beats per minute
  };
  StartOffline();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticksPerSecond);
    {
      SoundKitGuard hold;
      soundState.ticksPerSecond = c.ticksPerSecond;
      soundState.tickDivider = c.tickDivider;
      ASSERT_EQ(ApplyRate(), 0);
    }
    EXPECT_EQ(soundState.tickIncrement, c.increment);
    int32_t before = TimerTicks();
    int32_t songBefore = soundState.songTicks.load();
    ASSERT_EQ(SoundKitOfflineMix(SOUNDKIT_MIX_RATE), 0);
    EXPECT_EQ(TimerTicks() - before, c.ticksPerSecondOfAudio * c.increment);
    EXPECT_NEAR(TimerTicks() - before, 1048576, 1048576 / 100);
    EXPECT_EQ(soundState.songTicks.load() - songBefore, c.ticksPerSecondOfAudio * c.tickDivider);
  }
}

std::vector<int32_t> seenTimer, seenSong;

void RecordTick() {
  seenTimer.push_back(TimerTicks());
  seenSong.push_back(soundState.songTicks.load());
}

TEST_F(ClockTest, SequencerHookRunsAfterTheClockAndBeforeTheSongTick) {
  seenTimer.clear();
  seenSong.clear();
  StartOffline();
  SetSequencerTick(RecordTick);
  ASSERT_EQ(SoundKitOfflineMix(221 * 3), 0);
  ASSERT_EQ(seenTimer.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(seenTimer[k], (k + 1) * 5242);
    EXPECT_EQ(seenSong[k], k);
  }
  EXPECT_EQ(soundState.songTicks.load(), 3);
}

// A tempo change inside the tick takes effect at the next tick boundary.
void HalveTheRateOnce() {
  if (soundState.songTicks.load() == 0) {
    soundState.ticksPerSecond = 100;
    ApplyRate();
  }
}

TEST_F(ClockTest, TempoChangeInsideTheTickAppliesFromTheNextTick) {
  StartOffline();
  SetSequencerTick(HalveTheRateOnce);
  // Tick 1 after 221 frames at 200 Hz; then one tick every 441 frames.
  ASSERT_EQ(SoundKitOfflineMix(221 + 441 * 10), 0);
  EXPECT_EQ(soundState.songTicks.load(), 11);
  EXPECT_EQ(TimerTicks(), 5242 + 10 * 10485);
}

TEST_F(ClockTest, ClockKeepsRunningWithoutASequencer) {
  StartOffline();
  for (int i = 0; i < 50; ++i) ASSERT_EQ(SoundKitOfflineMix(882), 0);  // 50 frames of video
  EXPECT_EQ(TimerTicks(), 200 * 5242);
}

}  // namespace
