// The silent device: takes mixed audio at the pace of the wall clock and
// discards it, so the sound tick and the music clock run in real time.

#include "platform/soundkit_internal.h"

namespace {

bool SilentDetect() { return true; }

int SilentOpen(int32_t) {
  soundKit.silentStart = std::chrono::steady_clock::now();
  soundKit.silentFrames = 0;
  return 0;
}

void SilentClose() {}

int64_t SilentFramesWanted() {
  auto elapsed = std::chrono::steady_clock::now() - soundKit.silentStart;
  int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  int64_t due = us * soundKit.mixRate / 1000000;
  return due - soundKit.silentFrames;
}

int SilentWrite(const int16_t*, int32_t count) {
  soundKit.silentFrames += count;
  return 0;
}

constexpr SoundDeviceOps SILENT_DEVICE = {SOUND_DEVICE_SILENT, "silent",       SilentDetect,
                                          SilentOpen,          SilentClose,    SilentFramesWanted,
                                          SilentWrite};

}  // namespace

const SoundDeviceOps* SilentDevice() { return &SILENT_DEVICE; }
