// The launcher's choices are the page's own form (web/index.html), which
// always passes a display option, so no dialog window opens in the browser.

#include "platform/dialog_window.h"

int DialogWindowOpen(const char*, int32_t, int32_t, int32_t, int32_t, const VideoImage&) { return 0; }
int DialogWindowPoll(DialogEvent*) { return 0; }
int DialogWindowWait(DialogEvent*, int32_t) { return 0; }
void DialogWindowShow(const uint32_t*, int32_t, int32_t) {}
int DialogWindowReadPixels(uint32_t*, int32_t, int32_t) { return 0; }
void DialogWindowClose() {}
void DialogWindowInjectEvent(const DialogEvent&) {}
void DialogDesktopSize(int32_t* width, int32_t* height) {
  *width = 640;
  *height = 480;
}
