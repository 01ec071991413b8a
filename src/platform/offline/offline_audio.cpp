// The offline device for capture: it mixes only when the capture loop asks
// (SoundKitOfflineMix), running the sound ticks due inside the block, and
// appends what it mixes to a WAV file (or hands it to a sink: the video pipe,
// or nowhere for the bench). Capture is therefore deterministic and as fast as
// the machine can mix.

#include <string>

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
};
OfflineDeviceState offline;

bool OfflineDetect() { return false; }

int OfflineOpen(int32_t mixRate) {
  return (offline.wavFile || offline.sinkOpen) && mixRate == SOUNDKIT_MIX_RATE ? 0 : -1;
}

void OfflineClose() {
  offline.sink = OfflineAudioSink{};
  offline.sinkOpen = false;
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

int OfflineWrite(const int16_t* frames, int32_t count) {
  if (offline.sinkOpen)
    return offline.sink.write ? offline.sink.write(offline.sink.context, frames, count) : 0;
  if (WavAppend(offline.wavFile, frames, count * 2) != 0) return offline.wavFailed = true, -1;
  offline.wavDataBytes += int64_t(count) * 4;
  return 0;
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
