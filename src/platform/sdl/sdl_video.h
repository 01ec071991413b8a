#pragma once
// State of the SDL video backend (SDL types stay inside src/platform/sdl/).
#include <SDL.h>

#include <cstdint>

struct VideoEvent;

struct SdlVideoState {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int32_t fullScreen = 0;
  int32_t modeBpp = 32;
  int32_t vsync = 1;
};

extern SdlVideoState sdlVideo;

bool SdlVideoInit();  // the video subsystem, once
// Without a display SDL falls back to its offscreen driver, where no one can
// see a window or answer a dialog. Only that driver named alone in
// SDL_VIDEODRIVER (as the tests do) is taken for a display.
bool SdlFellBackToNoDisplay();
int SdlPollVideoEvent(VideoEvent* event);
struct VideoInput;
void SdlReadVideoInput(VideoInput* input);
void SdlCapturePointer(int32_t on);

struct VideoImage;
void SdlSetWindowIcon(SDL_Window* window, const VideoImage& icon);

// The parts of the SDL row of the window platforms (sdl_platform.cpp).
struct DialogWindowOps;
const DialogWindowOps& SdlDialogWindow();
int SdlMessageBox(const char* text, const char* caption, int buttons);
