// The offline device for capture: it mixes only when the capture loop asks
// (SoundKitOfflineMix), running the sound ticks due inside the block, and
// appends what it mixes to a WAV file (or hands it to a sink: the video pipe,
// or nowhere for the bench). Capture is therefore deterministic and as fast as
// the machine can mix.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/offline/offline_audio_wav.h"
#include "platform/soundkit_internal.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// The WAV being written: created by SoundKitOfflineOpen, completed at close;
// or the sink of SoundKitOfflineOpenSink.
struct OfflineDeviceState {
  std::FILE* wavFile = nullptr;
  std::string wavPath;
  int64_t wavDataBytes = 0;
  bool wavFailed = false;  // an append failed: the file is not whole
  bool wavKept = true;     // the file gets its name at close (else it is removed)
  OfflineAudioSink sink{};
  bool sinkOpen = false;
  // SoundKitOfflineHold: the newest frames, by kit position modulo the capacity.
  bool holding = false;
  std::vector<int16_t> held;
  int64_t heldCapacity = 0;
  int64_t dropUntil = 0;  // kit position before which nothing is written
};
OfflineDeviceState offline;

bool OfflineDetect() { return false; }

int OfflineOpen(int32_t mixRate) {
  return (offline.wavFile || offline.sinkOpen) && mixRate == SOUNDKIT_MIX_RATE ? 0 : -1;
}

void OfflineClose() {
  offline.sink = OfflineAudioSink{};
  offline.sinkOpen = false;
  offline.holding = false;
  offline.held = std::vector<int16_t>{};
  offline.heldCapacity = 0;
  offline.dropUntil = 0;
  if (!offline.wavFile) return;
  const bool whole = !offline.wavFailed && offline.wavKept;
  if (WavFinish(offline.wavPath.c_str(), offline.wavFile, offline.wavDataBytes, whole) != 0 && whole)
    SoundKitReportError("SoundKitClose: could not finish the WAV file");
  offline.wavFile = nullptr;
  offline.wavDataBytes = 0;
  offline.wavFailed = false;
  offline.wavKept = true;
}

int64_t OfflineFramesWanted() { return 0; }  // the poll never mixes here

int WriteOut(const int16_t* frames, int32_t count) {
  if (offline.sinkOpen)
    return offline.sink.write ? offline.sink.write(offline.sink.context, frames, count) : 0;
  if (WavAppend(offline.wavFile, frames, count * 2) != 0) return offline.wavFailed = true, -1;
  offline.wavDataBytes += int64_t(count) * 4;
  return offline.sink.write ? offline.sink.write(offline.sink.context, frames, count) : 0;
}

void Hold(const int16_t* frames, int32_t count, int64_t at) {
  for (int32_t i = 0; i < count; i++) {
    const size_t slot = static_cast<size_t>((at + i) % offline.heldCapacity) * 2;
    offline.held[slot] = frames[i * 2];
    offline.held[slot + 1] = frames[i * 2 + 1];
  }
}

// `frames` end at the kit position framesMixed (the mixer counts a chunk before handing it on).
int OfflineWrite(const int16_t* frames, int32_t count) {
  const int64_t at = soundKit.framesMixed - count;
  if (offline.holding) return Hold(frames, count, at), 0;
  if (at + count <= offline.dropUntil) return 0;
  const int32_t skip = at < offline.dropUntil ? static_cast<int32_t>(offline.dropUntil - at) : 0;
  return WriteOut(frames + skip * 2, count - skip);
}

constexpr SoundDeviceOps OFFLINE_DEVICE = {
    .id = SOUND_DEVICE_OFFLINE,
    .name = "offline",
    .detect = OfflineDetect,
    .open = OfflineOpen,
    .close = OfflineClose,
    .framesWanted = OfflineFramesWanted,
    .write = OfflineWrite,
    .lost = nullptr,  // a file is written or the capture fails
};

}  // namespace

const SoundDeviceOps* OfflineDevice() { return &OFFLINE_DEVICE; }

int SoundKitOfflineOpen(const char* wavPath) {
  Guard guard(soundKit.lock.mutex);
  if (soundKit.device == &OFFLINE_DEVICE) return SOUNDKIT_ERR_ARGUMENT;  // already capturing
  OfflineClose();
  offline.wavFile = WavCreate(wavPath, SOUNDKIT_MIX_RATE, 2);
  if (!offline.wavFile) return SOUNDKIT_ERR_DEVICE;
  offline.wavPath = wavPath;
  offline.wavDataBytes = 0;
  soundKit.requested = SOUND_DEVICE_OFFLINE;
  return SOUNDKIT_OK;
}

int SoundKitOfflineTee(const OfflineAudioSink& sink) {
  Guard guard(soundKit.lock.mutex);
  if (!offline.wavFile) return SOUNDKIT_ERR_NOT_OPEN;
  offline.sink = sink;
  return SOUNDKIT_OK;
}

void SoundKitOfflineKeepWav(int keep) {
  Guard guard(soundKit.lock.mutex);
  offline.wavKept = keep != 0;
}

int SoundKitOfflineOpenSink(const OfflineAudioSink& sink) {
  Guard guard(soundKit.lock.mutex);
  if (soundKit.device == &OFFLINE_DEVICE) return SOUNDKIT_ERR_ARGUMENT;
  OfflineClose();
  offline.sink = sink;
  offline.sinkOpen = true;
  soundKit.requested = SOUND_DEVICE_OFFLINE;
  return SOUNDKIT_OK;
}

int SoundKitOfflineMix(int32_t frames) {
  Guard guard(soundKit.lock.mutex);
  if (soundKit.device != &OFFLINE_DEVICE) return SOUNDKIT_ERR_NOT_OPEN;
  if (frames < 0) return SOUNDKIT_ERR_ARGUMENT;
  int result = MixerRenderToDevice(frames);
  if (result != SOUNDKIT_OK)
    SoundKitReportError(offline.sinkOpen ? "SoundKitOfflineMix: could not hand on the sound"
                                         : "SoundKitOfflineMix: could not write the WAV file");
  return result;
}

int SoundKitOfflineHold(int32_t capacityFrames) {
  Guard guard(soundKit.lock.mutex);
  if (capacityFrames < 1) return SOUNDKIT_ERR_ARGUMENT;
  offline.held.assign(static_cast<size_t>(capacityFrames) * 2, 0);
  offline.heldCapacity = capacityFrames;
  offline.holding = true;
  return SOUNDKIT_OK;
}

int SoundKitOfflineRelease(int64_t fromFrame) {
  Guard guard(soundKit.lock.mutex);
  if (!offline.holding) return SOUNDKIT_ERR_ARGUMENT;
  offline.holding = false;
  const int64_t end = soundKit.framesMixed;
  offline.dropUntil = fromFrame;
  // Only the newest heldCapacity frames are still there.
  int64_t at = std::max(fromFrame, std::max<int64_t>(0, end - offline.heldCapacity));
  while (at < end) {
    const int64_t slot = at % offline.heldCapacity;
    const int32_t count = static_cast<int32_t>(std::min(end - at, offline.heldCapacity - slot));
    if (WriteOut(offline.held.data() + slot * 2, count) != 0) {
      SoundKitReportError("SoundKitOfflineRelease: could not write the held sound");
      return SOUNDKIT_ERR_DEVICE;
    }
    at += count;
  }
  offline.held = std::vector<int16_t>{};
  return SOUNDKIT_OK;
}
