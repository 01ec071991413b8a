// The sound kit's output-device table, start-up, poll and close.

#include <cstdio>
#include <cstring>

#include "platform/soundkit_internal.h"
#include "platform/soundkit_testing.h"
#include "platform/window_platform.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

const SoundDeviceOps* OutputDevice() { return CurrentWindowPlatform().audio; }

// An id that no row carries, 0 included, gives null, so callers test the result before using it.
// The output row is asked of the current window platform on each call.
const SoundDeviceOps* DeviceById(SoundDeviceId id) {
  const SoundDeviceOps* all[] = {OutputDevice(), SilentDevice(), OfflineDevice()};
  for (const SoundDeviceOps* ops : all)
    if (ops->id == id) return ops;
  return nullptr;
}

// Detection order: the platform's audio output first, then the silent device.
// The offline device is never detected; capture asks for it.
const SoundDeviceOps* Detect() {
  const SoundDeviceOps* table[] = {OutputDevice(), SilentDevice()};
  for (const SoundDeviceOps* ops : table)
    if (ops->detect()) return ops;
  return nullptr;
}

// One mask bit per device id: SOUND_DEVICE_OUTPUT (2) gives 1u << 2 = 4.
uint32_t DeviceBit(SoundDeviceId id) { return 1u << uint32_t(id); }

void CloseDevice() {
  if (!soundKit.device) return;
  soundKit.device->close();
  soundKit.device = nullptr;
}

// Needs an open device, as the pointer is not tested here.
bool DeviceLost() {
  const SoundDeviceOps* d = soundKit.device;
  return (soundKit.lostMask & DeviceBit(d->id)) || (d->lost && d->lost());
}

// A sound card that goes away or refuses the audio mid-show is replaced by the
// silent device, which goes on taking the audio at the wall clock: the music
// clock, and with it the show, keeps its speed. Capture's device never falls
// back: its file must hold all the sound or the capture fails.
bool FallsBackToSilence() { return soundKit.device->id == SOUND_DEVICE_OUTPUT; }

// Leaves framesMixed and tickPhase alone, so the next tick stays due at the same frame as before.
// If the silent device fails to open, no device is left, and SoundKitPoll tests for that.
void ContinueInSilence(const char* what) {
  std::fprintf(stderr, "velmora: the sound device %s; the show goes on in silence\n", what);
  CloseDevice();
  if (SilentDevice()->open(soundKit.mixRate) == 0) soundKit.device = SilentDevice();
}

int WriteToDevice(int64_t frames) {
  // A simulated refusal still mixes one chunk, so the ticks due in it run although nothing reaches
  // the device. outBuffer holds only MIX_CHUNK_FRAMES frames, hence the cap: 3072 wanted frames
  // mix 1024.
  if (soundKit.failWriteMask & DeviceBit(soundKit.device->id)) {
    MixerRender(soundKit.outBuffer,
                static_cast<int32_t>(frames < MIX_CHUNK_FRAMES ? frames : MIX_CHUNK_FRAMES));
    return SOUNDKIT_ERR_DEVICE;
  }
  return MixerRenderToDevice(frames);
}

}  // namespace

void SoundKitSetDefaults() {
  Guard guard(soundKit.lock.mutex);
  soundKit.mixRate = SOUNDKIT_MIX_RATE;
  // Drops a selection but leaves `requested`, so a device asked for earlier still counts in
  // SoundKitInit.
  soundKit.selected = SoundDeviceId(0);
}

void SoundKitRequestDevice(SoundDeviceId device) {
  Guard guard(soundKit.lock.mutex);
  // Stored unchecked; an unknown id shows up as SOUNDKIT_ERR_DEVICE in SoundKitInit.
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
  // A selection beats a request, and a request beats detection. The old device is already closed,
  // so a failure below leaves none open.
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
  // A fresh start sets the sound clock to zero; SoundKitSwitchDevice leaves both values as they
  // are.
  soundKit.framesMixed = 0;
  soundKit.tickPhase = 0;
  return SOUNDKIT_OK;
}

int SoundKitSwitchDevice(SoundDeviceId device) {
  Guard guard(soundKit.lock.mutex);
  CloseDevice();
  const SoundDeviceOps* ops = device ? DeviceById(device) : Detect();
  if (ops && !(soundKit.failOpenMask & DeviceBit(ops->id)) && ops->open(soundKit.mixRate) == 0) {
    soundKit.device = ops;
    return SOUNDKIT_OK;
  }
  std::fprintf(stderr, "velmora: the sound device could not be opened; the show goes on in silence\n");
  if (SilentDevice()->open(soundKit.mixRate) != 0) return SOUNDKIT_ERR_DEVICE;
  soundKit.device = SilentDevice();
  return SOUNDKIT_OK;
}

SoundDeviceId SoundKitCurrentDevice() {
  Guard guard(soundKit.lock.mutex);
  return soundKit.device ? soundKit.device->id : SoundDeviceId(0);
}

int SoundKitPoll() {
  Guard guard(soundKit.lock.mutex);
  if (!soundKit.device) return SOUNDKIT_ERR_NOT_OPEN;
  if (FallsBackToSilence() && DeviceLost()) ContinueInSilence("went away");
  // Null here means that the silent device could not take over either.
  if (!soundKit.device) return SOUNDKIT_ERR_DEVICE;
  int64_t wanted = soundKit.device->framesWanted();
  // A device with enough queued wants nothing: Web Audio holding 3072 frames gives 3072 - 3072 =
  // 0.
  if (wanted <= 0) return SOUNDKIT_OK;
  int result = WriteToDevice(wanted);
  // The refused frames are not sent again; the silent device takes over from the next poll.
  if (result != SOUNDKIT_OK && FallsBackToSilence()) {
    ContinueInSilence("refused the sound");
    return soundKit.device ? SOUNDKIT_OK : SOUNDKIT_ERR_DEVICE;
  }
  if (result != SOUNDKIT_OK) SoundKitReportError("SoundKitPoll: the output device failed");
  return result;
}

int SoundKitClose() {
  Guard guard(soundKit.lock.mutex);
  // Voices are cut without a fade, as nothing more is mixed. This loop needs channelCount, so the
  // count is cleared after it.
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
  // Takes the lock a second time, which the recursive mutex allows.
  SoundKitClose();
  OfflineDevice()->close();  // a WAV opened but never used by an open device
  // Also clears the simulated failures and the pending device request.
  soundKit = SoundKitState{};
}

// Takes effect at the next poll, and only for the output device, since only that one falls back to
// silence.
void SoundKitSimulateDeviceLoss(SoundDeviceId device, bool lost) {
  Guard guard(soundKit.lock.mutex);
  soundKit.lostMask = lost ? soundKit.lostMask | DeviceBit(device) : soundKit.lostMask & ~DeviceBit(device);
}

void SoundKitSimulateWriteFailure(SoundDeviceId device, bool refuse) {
  Guard guard(soundKit.lock.mutex);
  soundKit.failWriteMask =
      refuse ? soundKit.failWriteMask | DeviceBit(device) : soundKit.failWriteMask & ~DeviceBit(device);
}

// Checked when a device is opened by SoundKitInit or SoundKitSwitchDevice; one already open keeps
// playing.
void SoundKitSimulateOpenFailure(SoundDeviceId device, bool fail) {
  Guard guard(soundKit.lock.mutex);
  if (fail)
    soundKit.failOpenMask |= DeviceBit(device);
  else
    soundKit.failOpenMask &= ~DeviceBit(device);
}
