// The desktop's row of the window platforms: an SDL window, SDL audio, SDL's
// message boxes and an SDL window for the launcher dialog.
#include "platform/sdl/sdl_video.h"
#include "platform/soundkit_internal.h"
#include "platform/window_platform.h"

const WindowPlatform& SdlWindowPlatform() {
  static const WindowPlatform row = {
      .name = "sdl",
      .video = &SdlVideoBackend(),
      .audio = SdlAudioDevice(),
      .messageBoxes = SdlMessageBox,
      .dialogWindow = &SdlDialogWindow(),
  };
  return row;
}
