#pragma once
// Inside the sound kit: its one state record, the mixer and the device table.
// Only the kit's own files include this.

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/soundkit.h"

constexpr int SOUNDKIT_MAX_SAMPLES = 512;
constexpr int32_t MIX_RAMP_FRAMES = 64;      // gain ramp on start, stop, volume and pan changes
constexpr int32_t MIX_END_FADE_FRAMES = 32;  // fade appended to a sample that does not loop
constexpr int32_t MIX_GAIN_SHIFT = 14;       // full volume, hard panned = 63*128 >> 14 of the sample
constexpr int32_t MIX_CHUNK_FRAMES = 1024;   // frames mixed per pass

// A sample as stored by the kit: 16-bit values, one or two per frame, with
// guard frames after `length` so interpolation never reads past the end
// (a looping sample is cut at its loop end and followed by its loop start).
struct KitSample {
  bool used = false;
  int32_t channels = 1;
  int32_t length = 0;  // playable frames
  bool loop = false;
  int32_t loopStart = 0;
  std::vector<int16_t> data;  // (length + 1) * channels values
};

// One playing voice. Position and step are 32.32 fixed point in frames;
// gains are per side, 16.16 fixed point of vol*weight (0..63*128).
struct KitVoice {
  bool active = false;
  bool fadingOut = false;  // a tail: ends when its ramp to silence is done
  int32_t sample = 0;      // handle
  uint64_t position = 0;
  uint64_t step = 0;
  int32_t gainL = 0, gainR = 0;
  int32_t targetL = 0, targetR = 0;
  int32_t stepL = 0, stepR = 0;
  int32_t rampLeft = 0;
};

// One channel: its voice, the fading tail of the sound it replaced or
// stopped, and the settings the next play starts with.
struct KitChannel {
  KitVoice voice;
  KitVoice tail;
  int32_t sample = 0;
  int32_t rate = 0;
  int32_t volume = 63;
  int32_t panning = 0;
};

// An output device of the table. Each device keeps its own state in its own
// file, touched only with the kit's lock held; close returns it to the closed state.
struct SoundDeviceOps {
  SoundDeviceId id;
  const char* name;
  bool (*detect)();
  int (*open)(int32_t mixRate);  // 0 on success
  void (*close)();
  int64_t (*framesWanted)();                           // frames the device takes now
  int (*write)(const int16_t* frames, int32_t count);  // interleaved stereo; 0 on success
  bool (*lost)();  // the device went away (unplugged, taken by the system); null: never
};

const SoundDeviceOps* SdlAudioDevice();  // the rows of window_platform.h
const SoundDeviceOps* WebAudioDevice();
const SoundDeviceOps* SilentDevice();
const SoundDeviceOps* OfflineDevice();

// The kit's lock; assigning a state record leaves the lock as it is, so a
// reset can replace the whole record while holding it.
struct KitLock {
  std::recursive_mutex mutex;
  KitLock() = default;
  KitLock(const KitLock&) {}
  KitLock& operator=(const KitLock&) { return *this; }
};

struct SoundKitState {
  KitLock lock;
  int32_t mixRate = SOUNDKIT_MIX_RATE;
  SoundDeviceId requested = SoundDeviceId(0);
  SoundDeviceId selected = SoundDeviceId(0);
  const SoundDeviceOps* device = nullptr;  // open device
  uint32_t failOpenMask = 0;
  uint32_t lostMask = 0;       // tests: devices that report themselves gone
  uint32_t failWriteMask = 0;  // tests: devices that refuse the audio
  char lastError[128] = {};

  int32_t channelCount = 0;
  KitChannel channels[SOUNDKIT_CHANNELS];
  KitSample samples[SOUNDKIT_MAX_SAMPLES + 1];  // index = handle, 0 unused

  SoundTick tick = nullptr;
  int32_t updateRate = 0;  // hundredths of Hz
  int64_t tickPhase = 0;   // frames * updateRate since the last tick
  int64_t framesMixed = 0;
  int32_t mixBuffer[MIX_CHUNK_FRAMES * 2] = {};
  int16_t outBuffer[MIX_CHUNK_FRAMES * 2] = {};
};

extern SoundKitState soundKit;

// Mixer (mixer.cpp). Called with the lock held.
void MixerResetChannels();
void MixerStartVoice(KitChannel& channel);
void MixerStopVoice(KitChannel& channel);  // fades out through the tail
void MixerUpdateGains(KitChannel& channel);
void MixerDropSample(int32_t handle);  // silences every voice playing it at once
// Mixes `frames` interleaved stereo frames into `out`, running the sound
// tick at each update boundary inside them.
void MixerRender(int16_t* out, int32_t frames);
// Mixes and hands the frames to the open device, in chunks.
int MixerRenderToDevice(int64_t frames);
uint64_t MixerStepFor(int32_t rateHz);
