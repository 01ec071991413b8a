// Window events of the output window, translated into the few the show reacts to.
#include <SDL.h>

#include "platform/sdl/sdl_video.h"
#include "platform/video.h"

namespace {

// Returns 0 for window events the show ignores; SdlPollVideoEvent then moves on to the next one.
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

// Unlike the window events, no key yields 0 here: an unlisted one is still reported, as KEY_OTHER.
int32_t KeyKind(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE:
      return VIDEO_EVENT_KEY_ESCAPE;
    case SDLK_SPACE:
      return VIDEO_EVENT_KEY_SPACE;
    case SDLK_LEFT:
      return VIDEO_EVENT_KEY_LEFT;
    case SDLK_RIGHT:
      return VIDEO_EVENT_KEY_RIGHT;
    case SDLK_HOME:
      return VIDEO_EVENT_KEY_HOME;
    default:
      return VIDEO_EVENT_KEY_OTHER;
  }
}

int32_t EventKind(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      return VIDEO_EVENT_CLOSE;
    case SDL_WINDOWEVENT:
      return WindowEventKind(e.window);
    case SDL_KEYDOWN:
      return KeyKind(e.key.keysym.sym);
    case SDL_MOUSEMOTION:
      return VIDEO_EVENT_SET_CURSOR;
    default:
      return 0;
  }
}

}  // namespace

int SdlPollVideoEvent(VideoEvent* event) {
  SDL_Event e;
  // Skips ignored events, so 0 means the queue is empty. Polling also makes SDL gather new input,
  // which keeps the key state read by SdlReadVideoInput current.
  while (SDL_PollEvent(&e)) {
    if (int32_t kind = EventKind(e)) {
      *event = VideoEvent{kind};
      return 1;
    }
  }
  return 0;
}

// Reads what is held now instead of key events, so several keys can be down at once. Scancodes
// name positions on the keyboard: W, A, S and D keep their places on other layouts, while KeyKind
// goes by the key's meaning.
void SdlReadVideoInput(VideoInput* input) {
  struct KeyBit {
    SDL_Scancode key;
    uint32_t bit;
  };
  static constexpr KeyBit keys[] = {
      {SDL_SCANCODE_UP, VIDEO_KEY_UP},
      {SDL_SCANCODE_DOWN, VIDEO_KEY_DOWN},
      {SDL_SCANCODE_LEFT, VIDEO_KEY_LEFT},
      {SDL_SCANCODE_RIGHT, VIDEO_KEY_RIGHT},
      {SDL_SCANCODE_W, VIDEO_KEY_W},
      {SDL_SCANCODE_A, VIDEO_KEY_A},
      {SDL_SCANCODE_S, VIDEO_KEY_S},
      {SDL_SCANCODE_D, VIDEO_KEY_D},
      {SDL_SCANCODE_PAGEUP, VIDEO_KEY_PAGE_UP},
      {SDL_SCANCODE_PAGEDOWN, VIDEO_KEY_PAGE_DOWN},
  };
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  *input = VideoInput{};
  for (const KeyBit& k : keys)
    if (state[k.key]) input->held |= k.bit;
  int dx = 0, dy = 0;
  // SDL returns the motion since the previous call and starts again from zero. Moves of 10 and 5
  // between two reads give 15, then 0; a second reader elsewhere would take part of the motion.
  SDL_GetRelativeMouseState(&dx, &dy);
  input->mouseDx = dx;
  input->mouseDy = dy;
}

void SdlCapturePointer(int32_t on) {
  SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
  int dx = 0, dy = 0;
  SDL_GetRelativeMouseState(&dx, &dy);  // the motion so far is not the user's look
}
