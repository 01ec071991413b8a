#pragma once
// The sound kit: our own mixer of 32 sample channels with a table of output
// devices. It calls the program's sound tick at the update rate, in step with
// the audio it mixes, so the music clock follows what the listener hears.
// Every call returns 0 on success, as the kit's callers expect.

#include <cstdint>

constexpr int SOUNDKIT_CHANNELS = 32;
constexpr int SOUNDKIT_MIX_RATE = 44100;

// Sample types as the instrument banks give them.
enum SampleType : int32_t {
  SAMPLE_8BIT_MONO = 1,
  SAMPLE_16BIT_MONO = 2,
  SAMPLE_8BIT_STEREO = 3,
  SAMPLE_16BIT_STEREO = 4,
};

// Loop modes: none, or a forward loop from loopStart to loopEnd (sample frames).
enum SampleLoop : int32_t { SAMPLE_NO_LOOP = 0, SAMPLE_LOOP = 1 };

using SoundTick = void (*)();
using SampleHandle = int32_t;  // 0 is never a valid handle

// Output devices; device 1 is always the silent device. Detection tries the
// window platform's audio output first (SDL audio, or Web Audio in the
// browser), then the silent device; the offline device is only used when
// asked for (capture).
enum SoundDeviceId : int32_t {
  SOUND_DEVICE_SILENT = 1,
  SOUND_DEVICE_OUTPUT = 2,
  SOUND_DEVICE_OFFLINE = 3,
};

// Start-up, in calling order. A device asked for before SoundKitInit (the
// offline device for capture, the silent one for --headless) replaces detection.
void SoundKitSetDefaults();
void SoundKitRequestDevice(SoundDeviceId device);
int SoundKitInit();                              // detect (or take the requested device) and open it
int SoundKitSelectDevice(SoundDeviceId device);  // then SoundKitInit opens that one
int SoundKitOpenChannels(int count);
int SoundKitSetTick(SoundTick tick);  // the program's sound tick
int SoundKitSetUpdateRate(int32_t hundredthsOfHz);

// Player thread: runs every tick that is due for the audio mixed so far.
int SoundKitPoll();

// Samples are copied into the kit. length, loopStart and loopEnd count sample
// frames (one frame = one value per channel of the sample type).
int SoundKitAddSample(const void* data, int32_t type, int32_t length, int32_t loopMode, int32_t loopStart,
                      int32_t loopEnd, SampleHandle* handle);
int SoundKitRemoveSample(SampleHandle handle);

// Per channel (0..31).
int SoundKitSetSample(int channel, SampleHandle handle);
int SoundKitPlaySound(int channel, int32_t rateHz);
int SoundKitSetRate(int channel, int32_t rateHz);
int SoundKitSetVolume(int channel, int32_t volume);    // 0..63
int SoundKitSetPanning(int channel, int32_t panning);  // -64 (left) .. 63 (right)
int SoundKitStopSound(int channel);

// Stops and closes the channels and the device and releases every sample.
int SoundKitClose();

// Offline device only: mix the next `frames` frames (running the ticks due in
// them) and append them to the WAV file; the capture loop calls this instead
// of waiting for the music clock.
int SoundKitOfflineMix(int32_t frames);
int SoundKitOfflineOpen(const char* wavPath);
// Whether closing the device gives the WAV file its name (the default) or
// removes it: a capture keeps its sound only once it drew its first frame.
void SoundKitOfflineKeepWav(int keep);

// Where the offline device sends what it mixes instead of a WAV file: write
// gets `count` stereo frames and returns 0 on success. A null write drops
// them: the music clock still moves as the sound is mixed (the bench).
struct OfflineAudioSink {
  int (*write)(void* context, const int16_t* frames, int32_t count);
  void* context;
};
int SoundKitOfflineOpenSink(const OfflineAudioSink& sink);
// After SoundKitOfflineOpen: the sink gets every frame written to the WAV file too.
int SoundKitOfflineTee(const OfflineAudioSink& sink);

// A run that starts later in the show mixes from the beginning and keeps only
// what follows its start. Hold: the offline device keeps the newest
// `capacityFrames` frames it mixes instead of writing them. Release: writes
// the held frames from the kit position `fromFrame` on (a position not mixed
// yet is dropped when it is) and writes as usual from then on.
int SoundKitOfflineHold(int32_t capacityFrames);
int SoundKitOfflineRelease(int64_t fromFrame);

// Replaces the open device by `device` (0: detection), keeping the channels,
// the voices and the position of the sound clock: a run-up on the offline
// device goes on in real time. A device that cannot be opened gives the
// silent one, with a line on standard error.
int SoundKitSwitchDevice(SoundDeviceId device);

// --- Additions beyond the calls the show makes -------------------------------

// Results other than 0.
enum SoundKitError : int32_t {
  SOUNDKIT_OK = 0,
  SOUNDKIT_ERR_NOT_OPEN = 1,  // no device open / no channels open
  SOUNDKIT_ERR_DEVICE = 2,    // the device could not be opened or written
  SOUNDKIT_ERR_CHANNEL = 3,   // channel number outside the open channels
  SOUNDKIT_ERR_HANDLE = 4,    // not a sample handle of the kit
  SOUNDKIT_ERR_ARGUMENT = 5,  // a value outside its range (type, length, loop, volume, ...)
  SOUNDKIT_ERR_FULL = 6,      // the sample table is full
};

// The kit's error report: writes the text to standard error and keeps the
// first text (SoundKitLastError, empty when none) until SoundKitReset.
void SoundKitReportError(const char* text);
const char* SoundKitLastError();

// The kit's one lock. Every kit call takes it, and the sound tick runs while
// the mixer holds it, so code on another thread that holds it (the song and
// bank commands) never interleaves with a tick in progress. Recursive: the
// tick may call the kit.
void SoundKitLock();
void SoundKitUnlock();
struct SoundKitGuard {
  SoundKitGuard() { SoundKitLock(); }
  ~SoundKitGuard() { SoundKitUnlock(); }
  SoundKitGuard(const SoundKitGuard&) = delete;
  SoundKitGuard& operator=(const SoundKitGuard&) = delete;
};

// The device SoundKitInit opened (0 when none).
SoundDeviceId SoundKitCurrentDevice();
// Frames mixed since the device was opened (the position of the sound clock).
int64_t SoundKitFramesMixed();

// Closes everything and returns the kit to its state at program start
// (no device, no request, no samples, no error). For tests and shutdown.
void SoundKitReset();
