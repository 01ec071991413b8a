// The dialog's window: a plain SDL window whose surface shows the pixels the
// dialog drew, and whose input becomes DialogEvents.
#include <SDL.h>

#include "platform/sdl/sdl_video.h"
#include "platform/window_platform.h"

namespace {

struct SdlDialogState {
  SDL_Window* window = nullptr;
};

SdlDialogState sdlDialog;

// Returns 0 for a key the dialog has no use for, which Translate takes as no event.
int32_t KeyOf(const SDL_KeyboardEvent& key) {
  switch (key.keysym.sym) {
    case SDLK_TAB:
      return (key.keysym.mod & KMOD_SHIFT) ? DIALOG_KEY_BACK_TAB : DIALOG_KEY_TAB;
    case SDLK_LEFT:
      return DIALOG_KEY_LEFT;
    case SDLK_RIGHT:
      return DIALOG_KEY_RIGHT;
    case SDLK_UP:
      return DIALOG_KEY_UP;
    case SDLK_DOWN:
      return DIALOG_KEY_DOWN;
    case SDLK_SPACE:
      return DIALOG_KEY_SPACE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return DIALOG_KEY_ENTER;
    case SDLK_ESCAPE:
      return DIALOG_KEY_ESCAPE;
    default:
      return 0;
  }
}

// Fills out and returns 1 for an event the dialog handles; on 0 out is left untouched. Mouse
// positions are relative to the window, and buttons other than the left are dropped.
int Translate(const SDL_Event& e, DialogEvent* out) {
  switch (e.type) {
    case SDL_QUIT:
      *out = DialogEvent{DIALOG_EVENT_CLOSE, 0, 0, 0};
      return 1;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE)
        *out = DialogEvent{DIALOG_EVENT_CLOSE, 0, 0, 0};
      else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
        *out = DialogEvent{DIALOG_EVENT_REDRAW, 0, 0, 0};
      else
        return 0;
      return 1;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) return 0;
      *out = DialogEvent{e.type == SDL_MOUSEBUTTONDOWN ? DIALOG_EVENT_MOUSE_DOWN : DIALOG_EVENT_MOUSE_UP,
                         e.button.x, e.button.y, 0};
      return 1;
    case SDL_MOUSEMOTION:
      *out = DialogEvent{DIALOG_EVENT_MOUSE_MOVE, e.motion.x, e.motion.y, 0};
      return 1;
    case SDL_KEYDOWN:
      if (int32_t key = KeyOf(e.key)) {
        *out = DialogEvent{DIALOG_EVENT_KEY, 0, 0, key};
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

// On 0 no window is left open, and Show and ReadPixels then do nothing.
int Open(const char* caption, int32_t left, int32_t top, int32_t width, int32_t height,
         const VideoImage& icon) {
  if (!SdlVideoInit() || SdlFellBackToNoDisplay()) return 0;
  sdlDialog.window = SDL_CreateWindow(caption, left, top, width, height, 0);
  if (!sdlDialog.window) return 0;
  SdlSetWindowIcon(sdlDialog.window, icon);
  return 1;
}

int Poll(DialogEvent* event) {
  SDL_Event e;
  // Events without a translation are discarded here, so one call may take several off the queue.
  while (SDL_PollEvent(&e)) {
    if (Translate(e, event)) return 1;
  }
  return 0;
}

// Queued events go first, so the wait starts only on an empty queue. The first event to arrive
// ends it, even one that Translate ignores: 0 therefore does not prove that timeoutMs has passed.
int Wait(DialogEvent* event, int32_t timeoutMs) {
  if (Poll(event)) return 1;
  SDL_Event e;
  return SDL_WaitEventTimeout(&e, timeoutMs) && Translate(e, event);
}

void Show(const uint32_t* pixels, int32_t width, int32_t height) {
  // SDL replaces the window's surface when the size changes, so it is fetched anew on each call
  // and not kept. It belongs to the window and must not be freed here.
  SDL_Surface* surface = sdlDialog.window ? SDL_GetWindowSurface(sdlDialog.window) : nullptr;
  if (!surface) return;
  // Copies the part that fits both. The source pitch stays width * 4: a 400-pixel-wide picture on
  // a 380-pixel-wide surface copies 380 pixels a row but still steps 1600 bytes to the next.
  int32_t w = width < surface->w ? width : surface->w, h = height < surface->h ? height : surface->h;
  SDL_LockSurface(surface);
  SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, pixels, width * 4, surface->format->format, surface->pixels,
                    surface->pitch);
  SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(sdlDialog.window);
}

int ReadPixels(uint32_t* pixels, int32_t width, int32_t height) {
  SDL_Surface* surface = sdlDialog.window ? SDL_GetWindowSurface(sdlDialog.window) : nullptr;
  // A surface smaller than the request is refused, not cropped as in Show, because the caller's
  // buffer would be filled only in part.
  if (!surface || surface->w < width || surface->h < height) return 0;
  SDL_LockSurface(surface);
  int result = SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                                 SDL_PIXELFORMAT_RGB888, pixels, width * 4);
  SDL_UnlockSurface(surface);
  return result == 0;
}

// The null pointer makes a second Close harmless. The video subsystem stays up, since Open is not
// its only user.
void Close() {
  if (sdlDialog.window) SDL_DestroyWindow(sdlDialog.window);
  sdlDialog.window = nullptr;
}

constexpr DialogWindowOps SDL_DIALOG_WINDOW = {
    .open = Open,
    .poll = Poll,
    .wait = Wait,
    .show = Show,
    .readPixels = ReadPixels,
    .close = Close,
};

}  // namespace

const DialogWindowOps& SdlDialogWindow() { return SDL_DIALOG_WINDOW; }
