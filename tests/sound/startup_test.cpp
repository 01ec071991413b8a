// Sound start-up: the retry prompt, the silent fallback, the player thread,
// and shutdown.

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/messagebox.h"
#include "platform/soundkit_testing.h"
#include "sound/midi_state.h"
#include "sound/player_thread.h"
#include "sound/player_thread_testing.h"
#include "sound_test_env.h"

namespace {

// Drives SoundStartup through a broken SDL output, a failing fallback, a player thread that cannot
// start and a normal run, then checks what is left open or running. SetUp installs RecordBox as
// the message box backend; it logs each prompt in boxes and answers it from okAnswersLeft. Both
// are globals because RecordBox is a free function with no fixture to reach, so SetUp clears them
// for each test. A test has to pick its device or failure before it calls SoundStartup.
struct Box {
  std::string text, caption;
  int buttons;
};
std::vector<Box> boxes;
int okAnswersLeft = 0;

int RecordBox(const char* text, const char* caption, int buttons) {
  boxes.push_back({text, caption, buttons});
  // Only the OK/Cancel prompt uses up an answer: with okAnswersLeft at 2, three prompts get OK,
  // OK, Cancel. The final Cancel is what ends the retries.
  if (buttons == MESSAGE_BOX_OK_CANCEL && okAnswersLeft > 0) {
    --okAnswersLeft;
    return MESSAGE_BOX_RESULT_OK;
  }
  return buttons == MESSAGE_BOX_OK_CANCEL ? MESSAGE_BOX_RESULT_CANCEL : MESSAGE_BOX_RESULT_OK;
}

const char* const IN_USE = "Sounddevice in use.\nClick OK to retry or CANCEL to start\nwithout sound.";

class StartupTest : public SoundTestBase {
 protected:
  void SetUp() override {
    SoundTestBase::SetUp();
    boxes.clear();
    okAnswersLeft = 0;
    SetMessageBoxBackend(RecordBox);
    // The value is copied because a later setenv may invalidate the pointer from getenv.
    // hadDriver_ tells an unset variable from one set to an empty string.
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    hadDriver_ = driver != nullptr;
    if (driver) savedDriver_ = driver;
  }
  void TearDown() override {
    // The environment belongs to the whole process, so a broken driver name left here would reach
    // the next test.
    SetMessageBoxBackend(nullptr);
    if (hadDriver_)
      setenv("SDL_AUDIODRIVER", savedDriver_.c_str(), 1);
    else
      unsetenv("SDL_AUDIODRIVER");
    SoundTestBase::TearDown();
  }
  // The SDL audio output is detected but cannot be opened, like a device in use.
  static void BreakSdlAudio() { setenv("SDL_AUDIODRIVER", "velmora-no-such-driver", 1); }

  bool hadDriver_ = false;
  std::string savedDriver_;
};

TEST_F(StartupTest, DeviceInUseRetriesOnOkThenFallsBackToSilentOnCancel) {
  BreakSdlAudio();
  okAnswersLeft = 2;
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(SoundStartup(), 1);
  std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(boxes.size(), 3u);  // OK, OK, then Cancel
  for (const Box& b : boxes) {
    EXPECT_EQ(b.text, IN_USE);
    EXPECT_EQ(b.caption, "Error");
    EXPECT_EQ(b.buttons, MESSAGE_BOX_OK_CANCEL);
  }
  EXPECT_NE(err.find("Sounddevice in use."), std::string::npos);  // mirrored to stderr
  EXPECT_EQ(SoundKitCurrentDevice(), SOUND_DEVICE_SILENT);
  EXPECT_TRUE(PlayThreadRunning());
  EXPECT_EQ(soundState.tickIncrement, 5242);
}

TEST_F(StartupTest, WithoutADisplayThePromptAnswersCancel) {
  BreakSdlAudio();
  SetMessageBoxBackend(nullptr);  // no display: the default answer
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(SoundStartup(), 1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(std::string("Error: ") + IN_USE), std::string::npos);
  EXPECT_EQ(SoundKitCurrentDevice(), SOUND_DEVICE_SILENT);
}

TEST_F(StartupTest, SilentDeviceFailingToo) {
  BreakSdlAudio();
  // okAnswersLeft is 0, so the first prompt is cancelled at once and the second box comes from the
  // failed fallback.
  SoundKitSimulateOpenFailure(SOUND_DEVICE_SILENT, true);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(SoundStartup(), 0);
  ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, IN_USE);
  EXPECT_EQ(boxes[1].text, "Can't init NoSound!");
  EXPECT_EQ(boxes[1].caption, "Error");
  EXPECT_EQ(boxes[1].buttons, MESSAGE_BOX_OK);
  EXPECT_FALSE(PlayThreadRunning());
}

TEST_F(StartupTest, RequestedSilentDeviceNeedsNoPrompt) {
  SoundKitRequestDevice(SOUND_DEVICE_SILENT);
  ASSERT_EQ(SoundStartup(), 1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(SoundKitCurrentDevice(), SOUND_DEVICE_SILENT);
}

TEST_F(StartupTest, PlayerThreadAdvancesTheClockUntilShutdown) {
  SoundKitRequestDevice(SOUND_DEVICE_SILENT);
  ASSERT_EQ(SoundStartup(), 1);
  ASSERT_TRUE(PlayThreadRunning());
  // The silent device follows the wall clock; wait (bounded) for the first ticks.
  for (int i = 0; i < 500 && TimerTicks() < 5 * 5242; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The wait ends after 500 sleeps of 10 ms, about 5 seconds, so a clock that stands still fails
  // here and does not hang the test.
  EXPECT_GE(TimerTicks(), 5 * 5242);
  EXPECT_EQ(TimerTicks() % 5242, 0);
  SoundShutdown();
  EXPECT_FALSE(PlayThreadRunning());
  EXPECT_EQ(soundState.stopRequest.load(), 0);  // the thread cleared it as it ended
  EXPECT_EQ(SoundKitCurrentDevice(), SoundDeviceId(0));
  // Read once the player thread has ended, so only the poll below could still move the clock.
  int32_t stopped = TimerTicks();
  EXPECT_EQ(SoundKitPoll(), SOUNDKIT_ERR_NOT_OPEN);
  EXPECT_EQ(TimerTicks(), stopped);
  SoundShutdown();  // a second shutdown does nothing
}

TEST_F(StartupTest, PlayerThreadThatCannotStartFailsTheStartup) {
  SoundKitRequestDevice(SOUND_DEVICE_SILENT);
  SimulatePlayThreadFailure(true);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(SoundStartup(), 0);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_STREQ(SoundKitLastError(), "StartPlayThread: Couldn't create player thread!");
  EXPECT_NE(err.find("StartPlayThread: Couldn't create player thread!"), std::string::npos);
  EXPECT_EQ(SoundKitCurrentDevice(), SoundDeviceId(0));  // the kit is closed again
  // The checks above are EXPECT, which carry on after a failure, so this line is still reached and
  // the simulated failure does not leak into later tests.
  SimulatePlayThreadFailure(false);
}

TEST_F(StartupTest, MidiStartupResetsTheSynthesizerAndOpens32Channels) {
  // Stale values set before start-up, so the 64 and 0 below prove that start-up resets them.
  midiState.channels[3].pan = 5;
  midiState.voices[7].active = 1;
  StartOffline();
  EXPECT_EQ(midiState.channels[3].pan, 64);
  EXPECT_EQ(midiState.voices[7].active, 0);
  EXPECT_EQ(SoundKitSetVolume(31, 1), 0);
  EXPECT_EQ(SoundKitSetVolume(32, 1), SOUNDKIT_ERR_CHANNEL);
}

TEST_F(StartupTest, ShutdownFinishesTheCapture) {
  StartOffline();
  ASSERT_EQ(SoundKitOfflineMix(441), 0);
  SoundShutdown();
  std::FILE* f = std::fopen(wavPath_.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 0, SEEK_END);
  // A 44-byte header, then two 16-bit channels at 4 bytes a frame: 44 + 441 * 4 = 1808.
  EXPECT_EQ(std::ftell(f), 44 + 441 * 4);
  std::fclose(f);
}

}  // namespace
