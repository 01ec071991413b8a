// Window events of the output window, translated into the few the show reacts to.
#include <SDL.h>

#include "platform/sdl/sdl_video.h"
#include "platform/video.h"

namespace {

int32_t WindowEventKind(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      return VIDEO_EVENT_ACTIVATE;
    case SDL_WINDOWEVENT_MOVED:
      return VIDEO_EVENT_MOVE;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED:  // the window system lost the picture: repaint the last frame
      return VIDEO_EVENT_SIZE;
    case SDL_WINDOWEVENT_CLOSE:
      return VIDEO_EVENT_CLOSE;
    case SDL_WINDOWEVENT_ENTER:  // the pointer came over the window
      return VIDEO_EVENT_SET_CURSOR;
    default:
      return 0;
  }
}

int32_t EventKind(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      return VIDEO_EVENT_CLOSE;
    case SDL_WINDOWEVENT:
      return WindowEventKind(e.window);
    case SDL_KEYDOWN:
      return e.key.keysym.sym == SDLK_ESCAPE ? VIDEO_EVENT_KEY_ESCAPE : VIDEO_EVENT_KEY_OTHER;
    case SDL_MOUSEMOTION:
      return VIDEO_EVENT_SET_CURSOR;
    default:
      return 0;
  }
}

}  // namespace

int SdlPollVideoEvent(VideoEvent* event) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (int32_t kind = EventKind(e)) {
      *event = VideoEvent{kind};
      return 1;
    }
  }
  return 0;
}
