// Creation of the output window and its surfaces, full screen or in a window.
#include <cstdio>

#include "platform/messagebox.h"
#include "platform/window_platform.h"
#include "shell/display.h"
#include "shell/shell_state.h"

namespace {

constexpr const char* WINDOW_TITLE = "Velmora Demo";
constexpr const char* INIT_FAILED = "Direct Draw Init Failed (%08lx)\n";
constexpr const char* MODE_NOT_SUPPORTED = "Videomode not supported!\nPlease switch to a 16 or 32 BPP mode.";

// ConvertPixels takes its depth from here, so this must be called again whenever screenBpp has
// changed.
void SetConversion(int32_t width, int32_t height, int32_t bpp) {
  DisplayState& d = shellState.display;
  d.convertWidth = width;
  d.convertHeight = height;
  d.convertBpp = bpp;
}

void ReportInitFailure(int32_t code) {
  char text[64];
  // Going through uint32_t keeps a negative code at eight digits where long has 64 bits: -1 prints
  // as ffffffff.
  std::snprintf(text, sizeof text, INIT_FAILED, static_cast<unsigned long>(static_cast<uint32_t>(code)));
  ShowMessageBox(text, "ERROR", MESSAGE_BOX_OK);
}

// Release, destroy the window, fail.
int Abandon() {
  // The surfaces and the device go before the window they belong to. The 0 lets a caller fail with
  // a single return statement.
  ReleaseDisplay();
  DestroyOutputWindow();
  return 0;
}

// One set-up call of the drawing device, with the name a window reports when it fails.
struct InitStep {
  // Null when the step has no name to show; RunSteps then reports only the code.
  const char* windowName;
  int32_t (*call)();
};

// A backend without the slot has no use for the step: it succeeds.
int32_t OptionalStep(int32_t (*slot)()) { return slot ? slot() : 0; }

int32_t OpenDevice() { return OptionalStep(shellState.display.backend->openDevice); }
int32_t SetMode() {
  const DisplaySettings& s = shellState.settings;
  const VideoBackend& b = *shellState.display.backend;
  return b.setDisplayMode ? b.setDisplayMode(s.screenWidth, s.screenHeight, s.screenBpp) : 0;
}
int32_t CreatePrimary() { return OptionalStep(shellState.display.backend->createPrimary); }
int32_t AttachClipper() { return OptionalStep(shellState.display.backend->attachClipper); }
int32_t CooperativeLevel() { return 0; }  // the window system grants it

// The order counts: the device is opened first, and the mode is set before the primary surface is
// created for it.
constexpr InitStep fullScreenSteps[] = {
    {"-> DirectDrawCreate", OpenDevice},
    {"-> SetCooperativeLevel", CooperativeLevel},
    {nullptr, SetMode},
    {"-> CreateSurface", CreatePrimary},
};

// There is no mode step here, because a window takes the pixel format of the desktop as it is.
constexpr InitStep windowSteps[] = {
    {"-> DirectDrawCreate", OpenDevice},
    {"-> SetCooperativeLevel", CooperativeLevel},
    {"-> CreateSurface", CreatePrimary},
    {"-> CreateClipper", AttachClipper},
};

// 0 when every step succeeded; otherwise the failure has been reported.
template <size_t N>
int32_t RunSteps(const InitStep (&steps)[N], bool nameFailures) {
  // Stops at the first failure, so no step runs without the ones it builds on. With nameFailures
  // the user gets two boxes, first the step's name and then the code.
  for (const InitStep& step : steps) {
    int32_t code = step.call();
    if (code == 0) continue;
    if (nameFailures && step.windowName) ShowMessageBox(step.windowName, "ERROR", MESSAGE_BOX_OK);
    ReportInitFailure(code);
    return code;
  }
  shellState.display.deviceOpen = 1;
  return 0;
}

// CheckPixelFormat may change settings.screenBpp, so the conversion is set only afterwards. If 16
// bits were asked for and the display turns out to be 5-5-5, the conversion gets 15.
int CheckAndConvert() {
  VideoPixelFormat format{};
  shellState.display.backend->queryPixelFormat(&format);
  if (!CheckPixelFormat(format)) return 0;
  const DisplaySettings& s = shellState.settings;
  SetConversion(s.screenWidth, s.screenHeight, s.screenBpp);
  return 1;
}

int32_t CreateBackSurface() {
  const DisplaySettings& s = shellState.settings;
  VideoPixelFormat format{};
  shellState.display.backend->queryPixelFormat(&format);
  // At 32 bits the surface takes the layout of the finished frames, 0x00RRGGBB, whatever the
  // display's own masks are, because the conversion for that depth is a plain copy.
  if (s.screenBpp == 32) format = VideoPixelFormat{32, 0x00FF0000, 0x0000FF00, 0x000000FF};
  return shellState.display.backend->createBackSurface(s.screenWidth, s.screenHeight, format);
}

// The window itself failing has no message box; a terminal user still learns why.
int NoWindow() {
  std::fprintf(stderr, "velmora: the output window could not be created (is there a display?)\n");
  return 0;
}

int InitFullScreen(const VideoBackend& b, const VideoWindowDesc& desc) {
  if (!b.createWindow(desc)) return NoWindow();
  shellState.display.windowOpen = 1;
  if (b.showWindow) b.showWindow();
  if (RunSteps(fullScreenSteps, false) != 0) return Abandon();
  if (!CheckAndConvert()) return 0;
  if (int32_t code = CreateBackSurface()) {
    ReportInitFailure(code);
    return Abandon();
  }
  b.clientRect(&shellState.display.clientRect);
  return 1;
}

int InitWindow(const VideoBackend& b, const VideoWindowDesc& desc) {
  if (!b.createWindow(desc)) return NoWindow();
  shellState.display.windowOpen = 1;
  // The client area is centred on the desktop (integer halving).
  int32_t desktopWidth, desktopHeight;
  b.desktopSize(&desktopWidth, &desktopHeight);
  if (b.moveWindow) b.moveWindow(desktopWidth / 2 - desc.width / 2, desktopHeight / 2 - desc.height / 2);
  // The desktop's format first: a renderer cannot be made on an 8-bit desktop,
  // whose failure would hide the message that says why.
  if (!CheckAndConvert()) return 0;
  if (RunSteps(windowSteps, true) != 0) return Abandon();
  if (int32_t code = CreateBackSurface()) {
    ShowMessageBox("-> Generating BackBuffer", "ERROR", MESSAGE_BOX_OK);
    ReportInitFailure(code);
    return Abandon();
  }
  b.clientRect(&shellState.display.clientRect);
  if (b.showWindow) b.showWindow();
  return 1;
}

}  // namespace

int DisplayPresent() {
  const VideoBackend& b = *shellState.display.backend;
  return !b.hasDisplay || b.hasDisplay();
}

// Keeps only the address, so the backend must live as long as the display uses it.
void DisplaySelectBackend(const VideoBackend& backend) { shellState.display.backend = &backend; }

int CheckPixelFormat(const VideoPixelFormat& format) {
  DisplaySettings& s = shellState.settings;
  if (format.bitCount == 15 || format.bitCount == 16) {
    // The masks decide, not the bit count: a format announced as 16 bits with these masks becomes
    // 15, and one announced as 15 bits with other masks becomes 16.
    bool is555 = format.redMask == 0x7C00 && format.greenMask == 0x03E0 && format.blueMask == 0x001F;
    s.screenBpp = is555 ? 15 : 16;
    return 1;
  }
  if (format.bitCount == 32) {
    s.screenBpp = 32;
    return 1;
  }
  ShowMessageBox(MODE_NOT_SUPPORTED, "ERROR", MESSAGE_BOX_OK);
  return 0;
}

int DisplayInit(const VideoImage& icon, int32_t width, int32_t height, int32_t bpp, int32_t windowed) {
  DisplaySettings& s = shellState.settings;
  s = DisplaySettings{width, height, bpp, windowed};
  SetConversion(width, height, bpp);
  if (!shellState.display.backend) shellState.display.backend = &WindowVideoBackend();
  const VideoBackend& b = *shellState.display.backend;
  const VideoWindowDesc desc{WINDOW_TITLE, icon, width, height, windowed ? 0 : 1, shellState.display.vsync};
  return windowed ? InitWindow(b, desc) : InitFullScreen(b, desc);
}
