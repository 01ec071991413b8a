#pragma once
// A clean sound kit and sound state for each test, with the offline device
// writing to a WAV file in the test's temporary folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/soundkit.h"
#include "sound/clock.h"
#include "sound/sound.h"

class SoundTestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    SoundStateReset();
    SoundKitReset();
    // Per process: other build folders may run the same test at the same time.
    wavPath_ = ::testing::TempDir() + "sound_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";
  }
  void TearDown() override {
    SoundShutdown();
    SoundStateReset();
    SoundKitReset();
    std::remove(wavPath_.c_str());
  }
  // Start-up on the offline device, so the test drives the audio clock.
  void StartOffline() {
    ASSERT_EQ(SoundKitOfflineOpen(wavPath_.c_str()), 0);
    ASSERT_EQ(SoundStartup(), 1);
    ASSERT_EQ(SoundKitCurrentDevice(), SOUND_DEVICE_OFFLINE);
  }
  std::string wavPath_;
};
