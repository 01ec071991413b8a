#pragma once
// The platform the show's window runs on: the desktop's SDL or the browser's
// page. Each platform is one row of a bootstrap table (window_platform.cpp),
// compiled in where its backend folder is built, and the first row built in
// is the one the program uses. A row names the window's video backend, the
// sound output tried before the silent device, the message boxes and the
// launcher's dialog window; a platform that has no use for the last two
// leaves them empty, and their callers skip them.

#include <cstdint>

#include "platform/dialog.h"
#include "platform/messagebox.h"
#include "platform/video.h"

struct SoundDeviceOps;

// The launcher dialog's window (dialog_window.h is what the shell calls).
struct DialogWindowOps {
  int (*open)(const char* caption, int32_t left, int32_t top, int32_t width, int32_t height,
              const VideoImage& icon);  // 1 on success
  int (*poll)(DialogEvent* event);      // 1 when an event was taken
  int (*wait)(DialogEvent* event, int32_t timeoutMs);
  void (*show)(const uint32_t* pixels, int32_t width, int32_t height);
  int (*readPixels)(uint32_t* pixels, int32_t width, int32_t height);
  void (*close)();
};

struct WindowPlatform {
  const char* name;
  const VideoBackend* video;
  const SoundDeviceOps* audio;
  MessageBoxBackend messageBoxes;       // null: boxes go to standard error only
  const DialogWindowOps* dialogWindow;  // null: no launcher window (the page has its own form)
};

// The rows; each is defined only in the build of its platform.
const WindowPlatform& SdlWindowPlatform();
const WindowPlatform& WebWindowPlatform();

const WindowPlatform& CurrentWindowPlatform();

// What the shell takes from the current platform.
const VideoBackend& WindowVideoBackend();
void InstallWindowMessageBoxes();
