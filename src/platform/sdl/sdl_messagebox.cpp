// Message boxes through SDL, where a display can show them.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/messagebox.h"
#include "platform/sdl/sdl_video.h"

namespace {

// The offscreen and dummy drivers have no one to answer a box.
bool DisplayCanShowBoxes() {
  // Once video is up, the driver in use counts; before that, only the one asked for in the
  // environment is known.
  const char* driver =
      SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// The answer when no one can give one: Cancel where the box offers it, otherwise OK.
int DefaultAnswer(int buttons) {
  return buttons == MESSAGE_BOX_OK_CANCEL ? MESSAGE_BOX_RESULT_CANCEL : MESSAGE_BOX_RESULT_OK;
}

}  // namespace

int SdlMessageBox(const char* text, const char* caption, int buttons) {
  if (!DisplayCanShowBoxes()) return DefaultAnswer(buttons);
  // The button ids are the result values, so the pressed id is returned as it is. OK must stay
  // first, because a box with one button uses only the first entry.
  const SDL_MessageBoxButtonData buttonData[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, MESSAGE_BOX_RESULT_OK, "OK"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, MESSAGE_BOX_RESULT_CANCEL, "Cancel"},
  };
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  data.title = caption;
  data.message = text;
  data.numbuttons = buttons == MESSAGE_BOX_OK_CANCEL ? 2 : 1;
  data.buttons = buttonData;
  int pressed = 0;
  // SDL reports -1 when the box was closed without a button.
  if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) return DefaultAnswer(buttons);
  return pressed;
}
