// The browser's row of the window platforms: the page's canvas and Web Audio.
// Message boxes go to standard error (the browser's console) only, as the page
// shows how the show ended; the launcher's choices are the page's own form
// (web/index.html), which always passes a display option, so there is no
// dialog window.
#include "platform/soundkit_internal.h"
#include "platform/window_platform.h"

const WindowPlatform& WebWindowPlatform() {
  static const WindowPlatform row = {
      .name = "web",
      .video = &WebVideoBackend(),
      .audio = WebAudioDevice(),
      .messageBoxes = nullptr,
      .dialogWindow = nullptr,
  };
  return row;
}
