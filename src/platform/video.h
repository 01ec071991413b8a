#pragma once
// The output window and its presentation surface, as the shell sees them.
// One backend is chosen at start-up (SDL window, headless memory surfaces, or
// offline capture to PNG files); the shell drives it through the operation
// table below. Calls that can fail return 0 on success or a non-zero result
// code that the shell reports.

#include <cstdint>

struct VideoRect {
  int32_t left, top, right, bottom;
};

// The pixel layout of a surface: bits per pixel as stored (8, 16, 24 or 32)
// and the colour masks.
struct VideoPixelFormat {
  int32_t bitCount;
  uint32_t redMask, greenMask, blueMask;
};

// A 32-bit picture held by the caller, top row first (0x00RRGGBB).
struct VideoImage {
  const uint32_t* pixels;
  int32_t width, height;
};

struct VideoWindowDesc {
  const char* title;
  VideoImage icon;
  int32_t width, height;  // client area (window) or display mode (full screen)
  int32_t fullScreen;     // 1: top-most window covering the screen
  int32_t vsync = 1;      // presentation waits for the display's vertical sync
};

enum VideoEventKind : int32_t {
  VIDEO_EVENT_ACTIVATE = 1,  // the application became active
  VIDEO_EVENT_SET_CURSOR,    // the pointer moved over the window
  VIDEO_EVENT_KEY_ESCAPE,
  VIDEO_EVENT_KEY_OTHER,
  VIDEO_EVENT_CLOSE,  // the close box (or the system) asks to close
  VIDEO_EVENT_MOVE,
  VIDEO_EVENT_SIZE,
  VIDEO_EVENT_KEY_SPACE,  // the keys --watch steers the show with
  VIDEO_EVENT_KEY_LEFT,
  VIDEO_EVENT_KEY_RIGHT,
  VIDEO_EVENT_KEY_HOME,
};

struct VideoEvent {
  int32_t kind;
};

// Keys held and pointer motion, for interactive tools (the map viewer).
enum VideoKey : uint32_t {
  VIDEO_KEY_UP = 1u << 0,
  VIDEO_KEY_DOWN = 1u << 1,
  VIDEO_KEY_LEFT = 1u << 2,
  VIDEO_KEY_RIGHT = 1u << 3,
  VIDEO_KEY_W = 1u << 4,
  VIDEO_KEY_A = 1u << 5,
  VIDEO_KEY_S = 1u << 6,
  VIDEO_KEY_D = 1u << 7,
  VIDEO_KEY_PAGE_UP = 1u << 8,
  VIDEO_KEY_PAGE_DOWN = 1u << 9,
};

struct VideoInput {
  uint32_t held = 0;                 // VideoKey bits of the keys down now
  int32_t mouseDx = 0, mouseDy = 0;  // pointer motion since the last read, in pixels
};

struct VideoLock {
  void* pixels;
  int32_t pitch;          // bytes from one row to the next
  int32_t streaming = 0;  // written once, then read by another thread: stores past the cache are best
};

// The operations of one backend, in the order the shell uses them. Slots
// marked optional may be left empty by a backend that has no use for them
// (the browser's canvas has no window to move, no device to open); the shell
// skips an empty slot and takes its result as success.
struct VideoBackend {
  const char* name;
  void (*desktopSize)(int32_t* width, int32_t* height);
  int (*hasDisplay)();                                                    // 0: no window can open; optional
  int (*createWindow)(const VideoWindowDesc& desc);                       // 1, or 0 when no window
  void (*moveWindow)(int32_t left, int32_t top);                          // optional
  void (*showWindow)();                                                   // optional
  int32_t (*openDevice)();                                                // drawing device; optional
  int32_t (*setDisplayMode)(int32_t width, int32_t height, int32_t bpp);  // full screen; optional
  int32_t (*createPrimary)();                                             // optional
  int32_t (*attachClipper)();                                             // window only; optional
  void (*queryPixelFormat)(VideoPixelFormat* format);
  int32_t (*createBackSurface)(int32_t width, int32_t height, const VideoPixelFormat& format);
  int (*lock)(VideoLock* lock);                  // 1 when locked
  void (*unlock)();                              // optional
  int32_t (*blit)(const VideoRect& clientRect);  // window: scale the back surface to the client area
  int32_t (*flip)();                             // full screen
  void (*restore)();                             // optional
  void (*clientRect)(VideoRect* rect);           // client area in screen coordinates
  int (*pollEvent)(VideoEvent* event);           // 1 when an event was taken
  void (*hideCursor)();                          // optional
  void (*release)();                             // surfaces and device; full screen gives the display back
  void (*destroyWindow)();
  // Interactive tools: the keys held and the pointer's motion (read after
  // pollEvent has taken the waiting events), and the pointer held by the
  // window (hidden, reporting motion only) or given back (optional).
  void (*readInput)(VideoInput* input);
  void (*capturePointer)(int32_t on);
  void (*setTitle)(const char* title);  // the window's title from now on; optional
};

// Flip results the shell reacts to.
constexpr int32_t VIDEO_SURFACE_LOST = 1;
constexpr int32_t VIDEO_STILL_DRAWING = 2;

// The window backends of the desktop and the browser (one per build, see
// window_platform.h), and the memory and capture backends of every build.
const VideoBackend& SdlVideoBackend();
const VideoBackend& WebVideoBackend();
const VideoBackend& HeadlessVideoBackend();
const VideoBackend& OfflineVideoBackend();
