#pragma once
// The headless video backend: memory surfaces and no window. Tests shape it
// (pixel format, padded pitch, failing calls) and feed it window events.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/video.h"

// Which call of the device set-up fails (for tests of the error paths).
enum HeadlessFailStep : int32_t {
  HEADLESS_FAIL_NONE = 0,
  HEADLESS_FAIL_WINDOW,
  HEADLESS_FAIL_OPEN_DEVICE,
  HEADLESS_FAIL_DISPLAY_MODE,
  HEADLESS_FAIL_PRIMARY,
  HEADLESS_FAIL_CLIPPER,
  HEADLESS_FAIL_BACK_SURFACE,
};

constexpr int HEADLESS_EVENT_QUEUE = 64;

struct HeadlessVideoState {
  // Set-up, chosen before the window is created.
  VideoPixelFormat format{32, 0x00FF0000, 0x0000FF00, 0x000000FF};
  int32_t pitchPadding = 0;  // extra bytes at the end of each surface row
  int32_t failStep = HEADLESS_FAIL_NONE;
  int32_t failCode = 0;
  int32_t lockFails = 0;
  int32_t desktopWidth = 1024, desktopHeight = 768;

  // What the shell did with it.
  int32_t windowOpen = 0, windowShown = 0, fullScreen = 0, cursorHidden = 0;
  int32_t vsync = 0;  // as the window was asked for
  int32_t released = 0;
  VideoRect windowRect{0, 0, 0, 0};  // client area in screen coordinates
  int32_t width = 0, height = 0, pitch = 0;
  VideoPixelFormat surfaceFormat{};
  std::vector<uint8_t> surface;
  int32_t blits = 0, flips = 0;
  VideoRect lastBlit{0, 0, 0, 0};

  VideoInput input;  // what readInput reports (tests set it)
  int32_t pointerCaptured = 0;
  std::string title;  // set by setTitle; empty: the title the window was made with

  VideoEvent events[HEADLESS_EVENT_QUEUE];
  int32_t eventHead = 0, eventCount = 0;
};

extern HeadlessVideoState headlessVideo;

void HeadlessVideoReset();
void HeadlessVideoPushEvent(int32_t kind);
// Moves or resizes the client area and queues the matching event.
void HeadlessVideoMoveClient(const VideoRect& rect, int32_t kind);
