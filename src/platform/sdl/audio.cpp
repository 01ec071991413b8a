// The SDL2 audio output. The player thread mixes and queues the audio
// (SDL_QueueAudio), keeping about 70 ms queued ahead of what is heard, so the
// sound tick runs on the player thread and SDL's own thread only plays out
// the queue.

#include <cstdio>

#include <SDL.h>

#include "platform/soundkit_internal.h"

namespace {

constexpr int64_t QUEUE_TARGET_FRAMES = 3072;
constexpr int BYTES_PER_FRAME = 4;

SDL_AudioDeviceID sdlDevice = 0;  // 0 while closed

bool SdlAudioDetect() { return SDL_GetNumAudioDrivers() > 0; }

// The sound prompt gives no reason; a terminal user gets SDL's.
int OpenFailed(const char* what) {
  std::fprintf(stderr, "velmora: %s: %s\n", what, SDL_GetError());
  return -1;
}

int SdlAudioOpen(int32_t mixRate) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return OpenFailed("no audio output");
  SDL_AudioSpec want{};
  want.freq = mixRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = nullptr;  // queue mode
  SDL_AudioSpec have{};
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    OpenFailed("the audio device cannot be opened");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return -1;
  }
  sdlDevice = device;
  SDL_PauseAudioDevice(device, 0);
  return 0;
}

void SdlAudioClose() {
  if (sdlDevice == 0) return;
  SDL_CloseAudioDevice(sdlDevice);
  sdlDevice = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int64_t SdlAudioFramesWanted() {
  int64_t queued = SDL_GetQueuedAudioSize(sdlDevice) / BYTES_PER_FRAME;
  return QUEUE_TARGET_FRAMES - queued;
}

int SdlAudioWrite(const int16_t* frames, int32_t count) {
  return SDL_QueueAudio(sdlDevice, frames, Uint32(count) * BYTES_PER_FRAME) == 0 ? 0 : -1;
}

// SDL stops a device that was unplugged (or taken away) and keeps its queue.
bool SdlAudioLost() { return SDL_GetAudioDeviceStatus(sdlDevice) == SDL_AUDIO_STOPPED; }

constexpr SoundDeviceOps SDL_AUDIO_DEVICE = {
    .id = SOUND_DEVICE_OUTPUT,
    .name = "SDL audio",
    .detect = SdlAudioDetect,
    .open = SdlAudioOpen,
    .close = SdlAudioClose,
    .framesWanted = SdlAudioFramesWanted,
    .write = SdlAudioWrite,
    .lost = SdlAudioLost,
};

}  // namespace

const SoundDeviceOps* SdlAudioDevice() { return &SDL_AUDIO_DEVICE; }
