#pragma once
// The window a dialog is shown in, on the current window platform
// (window_platform.h). The dialog logic and its drawing live in dialog.h; this
// only opens the window, reports its input as DialogEvents and shows the drawn
// pixels. On a platform without a dialog window, opening fails and the rest
// does nothing.

#include <cstdint>

#include "platform/dialog.h"

// A window of the dialog's client size at (left, top); 1 on success.
int DialogWindowOpen(const char* caption, int32_t left, int32_t top, int32_t width, int32_t height,
                     const VideoImage& icon);
int DialogWindowPoll(DialogEvent* event);  // 1 when an event was taken
// Sleeps until the window system has an event or timeoutMs passed; 1 when an
// event for the dialog was taken.
int DialogWindowWait(DialogEvent* event, int32_t timeoutMs);
void DialogWindowShow(const uint32_t* pixels, int32_t width, int32_t height);
// The picture the window shows now (0x00RRGGBB); 1 on success.
int DialogWindowReadPixels(uint32_t* pixels, int32_t width, int32_t height);
void DialogWindowClose();

// Queues input ahead of the window system's (for tests that drive the real dialog).
void DialogWindowInjectEvent(const DialogEvent& event);

// The desktop size the dialog is centred on.
void DialogDesktopSize(int32_t* width, int32_t* height);
