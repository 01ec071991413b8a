#pragma once
// The output window: set-up, presentation, the window procedure and the end
// of every error path.

#include <cstdint>

#include "platform/video.h"

// Chooses the backend before DisplayInit (the SDL one unless told otherwise).
void DisplaySelectBackend(const VideoBackend& backend);

// 0 when the window backend finds no display to open a window on.
int DisplayPresent();

// Stores the settings, creates the window and its surfaces: 1, or 0 after
// showing what failed.
int DisplayInit(const VideoImage& icon, int32_t width, int32_t height, int32_t bpp, int32_t windowed);

// Examines a surface's pixel format and sets screenBpp (15, 16 or 32): 1, or 0
// after "Videomode not supported!...".
int CheckPixelFormat(const VideoPixelFormat& format);

void Present(const uint32_t* frame, int32_t pixelCount);

// Releases the surfaces and the drawing device (only those that exist).
void ReleaseDisplay();

// Destroys the output window; its destruction releases the display and posts
// the quit message.
void DestroyOutputWindow();

// Handles one message of the output window.
void WindowProc(int32_t eventKind);

// Handles every waiting message; 0 when the quit message was taken.
int PumpMessages();

// The FatalExit of the show: release the display, show the message (if any)
// in an "Error" box, destroy the output window.
void ShellFatalExit(const char* message);
