// The SDL video backend: one window, a renderer and a streaming texture in
// the display's pixel format, so 16- and 15-bit output looks as it did on
// such displays.
#include <SDL.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_video.h"
#include "platform/video.h"

SdlVideoState sdlVideo;

namespace {

constexpr int32_t SDL_FAILED = -1;

void DesktopSize(int32_t* width, int32_t* height) {
  SDL_DisplayMode mode;
  if (SdlVideoInit() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    *width = mode.w;
    *height = mode.h;
  } else {
    *width = 640;
    *height = 480;
  }
}

// SDL falls back to a driver without a display when none is there.
int HasDisplay() { return SdlVideoInit() && !SdlFellBackToNoDisplay(); }

}  // namespace

void SdlSetWindowIcon(SDL_Window* window, const VideoImage& icon) {
  if (!icon.pixels) return;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon.pixels), icon.width, icon.height, 32,
                                         icon.width * 4, SDL_PIXELFORMAT_RGB888);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

namespace {

int CreateWindow(const VideoWindowDesc& desc) {
  SdlVideoState& s = sdlVideo;
  if (!SdlVideoInit() || SdlFellBackToNoDisplay()) return 0;
  s.fullScreen = desc.fullScreen;
  Uint32 flags = SDL_WINDOW_HIDDEN;
  int32_t width = desc.width, height = desc.height, x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED;
  if (desc.fullScreen) {
    flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
    DesktopSize(&width, &height);
    x = y = 0;
  } else {
    flags |= SDL_WINDOW_RESIZABLE;
  }
  s.window = SDL_CreateWindow(desc.title, x, y, width, height, flags);
  if (!s.window) return 0;
  SdlSetWindowIcon(s.window, desc.icon);
  s.vsync = desc.vsync;
  return 1;
}

void MoveWindow(int32_t left, int32_t top) { SDL_SetWindowPosition(sdlVideo.window, left, top); }

void ShowWindow() { SDL_ShowWindow(sdlVideo.window); }

int32_t OpenDevice() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  sdlVideo.renderer = SDL_CreateRenderer(sdlVideo.window, -1, sdlVideo.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  return sdlVideo.renderer ? 0 : SDL_FAILED;
}

// An exact mode of the requested size where the display offers one; otherwise
// the desktop, with the picture scaled and centred at its aspect ratio.
int32_t SetDisplayMode(int32_t width, int32_t height, int32_t bpp) {
  SdlVideoState& s = sdlVideo;
  s.modeBpp = bpp;
  int display = SDL_GetWindowDisplayIndex(s.window);
  SDL_DisplayMode best{};
  for (int i = 0, n = SDL_GetNumDisplayModes(display < 0 ? 0 : display); i < n; i++) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(display < 0 ? 0 : display, i, &mode) != 0) continue;
    if (mode.w == width && mode.h == height && mode.refresh_rate >= best.refresh_rate) best = mode;
  }
  int result;
  if (best.w != 0 && SDL_SetWindowDisplayMode(s.window, &best) == 0) {
    result = SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN);
  } else {
    result = SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  if (result != 0) return SDL_FAILED;
  return SDL_RenderSetLogicalSize(s.renderer, width, height) == 0 ? 0 : SDL_FAILED;
}

int32_t CreatePrimary() { return 0; }  // the renderer's output is the primary surface
int32_t AttachClipper() { return 0; }  // the window system clips for us

void FormatFromSdl(Uint32 sdlFormat, VideoPixelFormat* format) {
  int bpp;
  Uint32 r, g, b, a;
  if (!SDL_PixelFormatEnumToMasks(sdlFormat, &bpp, &r, &g, &b, &a)) r = g = b = 0;
  *format = VideoPixelFormat{static_cast<int32_t>(SDL_BYTESPERPIXEL(sdlFormat)) * 8, r, g, b};
}

// Full screen: the depth asked for, as a real mode of that depth would give.
// In a window: the desktop's format.
void QueryPixelFormat(VideoPixelFormat* format) {
  const SdlVideoState& s = sdlVideo;
  if (s.fullScreen) {
    FormatFromSdl(s.modeBpp == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888, format);
  } else {
    FormatFromSdl(SDL_GetWindowPixelFormat(s.window), format);
  }
}

Uint32 TextureFormat(const VideoPixelFormat& format) {
  if (format.bitCount == 16) {
    return format.greenMask == 0x03E0 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
  }
  return SDL_PIXELFORMAT_RGB888;
}

int32_t CreateBackSurface(int32_t width, int32_t height, const VideoPixelFormat& format) {
  sdlVideo.texture =
      SDL_CreateTexture(sdlVideo.renderer, TextureFormat(format), SDL_TEXTUREACCESS_STREAMING, width, height);
  return sdlVideo.texture ? 0 : SDL_FAILED;
}

int Lock(VideoLock* lock) {
  void* pixels;
  int pitch;
  if (!sdlVideo.texture || SDL_LockTexture(sdlVideo.texture, nullptr, &pixels, &pitch) != 0) return 0;
  *lock = VideoLock{pixels, pitch};
  return 1;
}

void Unlock() { SDL_UnlockTexture(sdlVideo.texture); }

// The whole back surface to the whole client area: a resized window stretches
// the picture; in full screen the logical size letterboxes it.
int32_t Show() {
  SdlVideoState& s = sdlVideo;
  if (!s.renderer || !s.texture) return SDL_FAILED;
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
  SDL_RenderPresent(s.renderer);
  return 0;
}

int32_t Blit(const VideoRect&) { return Show(); }
int32_t Flip() { return Show(); }
void Restore() {}

void ClientRect(VideoRect* rect) {
  int x = 0, y = 0, w = 0, h = 0;
  if (sdlVideo.window) {
    SDL_GetWindowPosition(sdlVideo.window, &x, &y);
    SDL_GetWindowSize(sdlVideo.window, &w, &h);
    if (SDL_GetWindowFlags(sdlVideo.window) & SDL_WINDOW_MINIMIZED) w = h = 0;
  }
  *rect = VideoRect{x, y, x + w, y + h};
}

void HideCursor() { SDL_ShowCursor(SDL_DISABLE); }

void SetTitle(const char* title) {
  if (sdlVideo.window) SDL_SetWindowTitle(sdlVideo.window, title);
}

void Release() {
  SdlVideoState& s = sdlVideo;
  if (s.texture) SDL_DestroyTexture(s.texture);
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  s.texture = nullptr;
  s.renderer = nullptr;
  // Give the display back so that a message box after this is visible.
  if (s.window && s.fullScreen) {
    SDL_SetWindowFullscreen(s.window, 0);
    SDL_HideWindow(s.window);
    SDL_ShowCursor(SDL_ENABLE);
  }
}

// The window takes its renderer and texture with it: release them first, so
// no pointer to them outlives it.
void DestroyWindow() {
  Release();
  if (sdlVideo.window) SDL_DestroyWindow(sdlVideo.window);
  sdlVideo.window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

constexpr VideoBackend sdlBackend = {
    .name = "sdl",
    .desktopSize = DesktopSize,
    .hasDisplay = HasDisplay,
    .createWindow = CreateWindow,
    .moveWindow = MoveWindow,
    .showWindow = ShowWindow,
    .openDevice = OpenDevice,
    .setDisplayMode = SetDisplayMode,
    .createPrimary = CreatePrimary,
    .attachClipper = AttachClipper,
    .queryPixelFormat = QueryPixelFormat,
    .createBackSurface = CreateBackSurface,
    .lock = Lock,
    .unlock = Unlock,
    .blit = Blit,
    .flip = Flip,
    .restore = Restore,
    .clientRect = ClientRect,
    .pollEvent = SdlPollVideoEvent,
    .hideCursor = HideCursor,
    .release = Release,
    .destroyWindow = DestroyWindow,
    .readInput = SdlReadVideoInput,
    .capturePointer = SdlCapturePointer,
    .setTitle = SetTitle,
};

}  // namespace

bool SdlVideoInit() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool SdlFellBackToNoDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)) return false;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return !asked || strcasecmp(asked, driver) != 0;
}

const VideoBackend& SdlVideoBackend() { return sdlBackend; }
