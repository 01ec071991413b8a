// The silent device: takes mixed audio at the pace of the wall clock and
// discards it, so the sound tick and the music clock run in real time.

#include <chrono>

#include "platform/soundkit_internal.h"

namespace {

struct SilentDeviceState {
  std::chrono::steady_clock::time_point start{};
  int64_t framesTaken = 0;
};
SilentDeviceState silent;

bool SilentDetect() { return true; }

int SilentOpen(int32_t) {
  silent.start = std::chrono::steady_clock::now();
  silent.framesTaken = 0;
  return 0;
}

void SilentClose() {}

int64_t SilentFramesWanted() {
  auto elapsed = std::chrono::steady_clock::now() - silent.start;
  int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  int64_t due = us * soundKit.mixRate / 1000000;
  return due - silent.framesTaken;
}

int SilentWrite(const int16_t*, int32_t count) {
  silent.framesTaken += count;
  return 0;
}

constexpr SoundDeviceOps SILENT_DEVICE = {
    .id = SOUND_DEVICE_SILENT,
    .name = "silent",
    .detect = SilentDetect,
    .open = SilentOpen,
    .close = SilentClose,
    .framesWanted = SilentFramesWanted,
    .write = SilentWrite,
    .lost = nullptr,  // the wall clock never goes away
};

}  // namespace

const SoundDeviceOps* SilentDevice() { return &SILENT_DEVICE; }
