// The sound kit's output-device table, start-up, poll and close.

#include <cstring>

#include "platform/soundkit_internal.h"
#include "platform/soundkit_testing.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

const SoundDeviceOps* DeviceById(SoundDeviceId id) {
  const SoundDeviceOps* all[] = {SdlAudioDevice(), SilentDevice(), OfflineDevice()};
  for (const SoundDeviceOps* ops : all)
    if (ops->id == id) return ops;
  return nullptr;
}

// Detection order: the SDL audio output first, then the silent device. The
// offline device is never detected; capture asks for it.
const SoundDeviceOps* Detect() {
  const SoundDeviceOps* table[] = {SdlAudioDevice(), SilentDevice()};
  for (const SoundDeviceOps* ops : table)
    if (ops->detect()) return ops;
  return nullptr;
}

uint32_t DeviceBit(SoundDeviceId id) { return 1u << uint32_t(id); }

void CloseDevice() {
  if (!soundKit.device) return;
  soundKit.device->close();
  soundKit.device = nullptr;
}

}  // namespace

void SoundKitSetDefaults() {
  Guard guard(soundKit.lock.mutex);
  soundKit.mixRate = SOUNDKIT_MIX_RATE;
  soundKit.selected = SoundDeviceId(0);
}

void SoundKitRequestDevice(SoundDeviceId device) {
  Guard guard(soundKit.lock.mutex);
  soundKit.requested = device;
}

int SoundKitSelectDevice(SoundDeviceId device) {
  Guard guard(soundKit.lock.mutex);
  if (!DeviceById(device)) return SOUNDKIT_ERR_ARGUMENT;
  soundKit.selected = device;
  return SOUNDKIT_OK;
}

int SoundKitInit() {
  Guard guard(soundKit.lock.mutex);
  CloseDevice();
  const SoundDeviceOps* ops = nullptr;
  if (soundKit.selected)
    ops = DeviceById(soundKit.selected);
  else if (soundKit.requested)
    ops = DeviceById(soundKit.requested);
  else
    ops = Detect();
  if (!ops) return SOUNDKIT_ERR_DEVICE;
  if (soundKit.failOpenMask & DeviceBit(ops->id)) return SOUNDKIT_ERR_DEVICE;
  if (ops->open(soundKit.mixRate) != 0) return SOUNDKIT_ERR_DEVICE;
  soundKit.device = ops;
  soundKit.framesMixed = 0;
  soundKit.tickPhase = 0;
  return SOUNDKIT_OK;
}

SoundDeviceId SoundKitCurrentDevice() {
  Guard guard(soundKit.lock.mutex);
  return soundKit.device ? soundKit.device->id : SoundDeviceId(0);
}

int SoundKitPoll() {
  Guard guard(soundKit.lock.mutex);
  if (!soundKit.device) return SOUNDKIT_ERR_NOT_OPEN;
  int64_t wanted = soundKit.device->framesWanted();
  if (wanted <= 0) return SOUNDKIT_OK;
  int result = MixerRenderToDevice(wanted);
  if (result != SOUNDKIT_OK) SoundKitReportError("SoundKitPoll: the output device failed");
  return result;
}

int SoundKitClose() {
  Guard guard(soundKit.lock.mutex);
  for (int c = 0; c < soundKit.channelCount; ++c) {
    soundKit.channels[c].voice.active = false;
    soundKit.channels[c].tail.active = false;
  }
  soundKit.channelCount = 0;
  for (KitSample& sample : soundKit.samples) sample = KitSample{};  // the kit is released
  soundKit.tick = nullptr;
  soundKit.updateRate = 0;
  CloseDevice();
  return SOUNDKIT_OK;
}

void SoundKitReset() {
  Guard guard(soundKit.lock.mutex);
  SoundKitClose();
  OfflineDevice()->close();  // a WAV opened but never used by an open device
  soundKit = SoundKitState{};
}

void SoundKitSimulateOpenFailure(SoundDeviceId device, bool fail) {
  Guard guard(soundKit.lock.mutex);
  if (fail)
    soundKit.failOpenMask |= DeviceBit(device);
  else
    soundKit.failOpenMask &= ~DeviceBit(device);
}
