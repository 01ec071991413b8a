// The output window in a browser: the back surface lives in memory and each
// blit copies it into the page's canvas. Keys come from the page's listeners;
// the event pump gives the browser its turn (ASYNCIFY), so the page paints,
// the audio callback runs and the blocking main loop goes on where it was.

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/messagebox.h"
#include "platform/video.h"

namespace {

// The browser gets its turn at least this often while the show runs.
constexpr double YIELD_EVERY_MS = 8.0;

struct WebVideoState {
  std::vector<uint32_t> surface;
  int32_t width = 0, height = 0;
  int32_t activated = 0;
  double lastYield = 0.0;
};

WebVideoState webVideo;

// clang-format off
EM_JS(void, WebCanvasOpen, (int width, int height), {
  var canvas = Module['canvas'] || document.getElementById('canvas');
  Module['canvas'] = canvas;
  canvas.width = width;
  canvas.height = height;
  Module['canvasImage'] = canvas.getContext('2d').createImageData(width, height);
  if (!Module['velmoraEvents']) {
    Module['velmoraEvents'] = [];
    Module['velmoraHeld'] = 0;
    var bits = {ArrowUp: 1, ArrowDown: 2, ArrowLeft: 4, ArrowRight: 8, KeyW: 16, KeyA: 32, KeyS: 64,
                KeyD: 128, PageUp: 256, PageDown: 512};
    window.addEventListener('keydown', function(e) {
      Module['velmoraEvents'].push(e.key === 'Escape' ? 3 : 4);  // VIDEO_EVENT_KEY_ESCAPE / _OTHER
      if (bits[e.code]) Module['velmoraHeld'] |= bits[e.code];
    });
    window.addEventListener('keyup', function(e) { if (bits[e.code]) Module['velmoraHeld'] &= ~bits[e.code]; });
  }
});

// 0x00RRGGBB little-endian is B, G, R, 0 in memory; the canvas takes R, G, B, A.
EM_JS(void, WebCanvasShow, (const uint32_t* pixels, int width, int height), {
  var image = Module['canvasImage'];
  if (!image || image.width !== width || image.height !== height) return;
  var src = HEAPU8.subarray(pixels, pixels + width * height * 4), dst = image.data;
  for (var i = 0; i < dst.length; i += 4) {
    dst[i] = src[i + 2]; dst[i + 1] = src[i + 1]; dst[i + 2] = src[i]; dst[i + 3] = 255;
  }
  Module['canvas'].getContext('2d').putImageData(image, 0, 0);
  if (Module['onFrame']) Module['onFrame']();
});

EM_JS(int, WebTakeEvent, (), {
  var q = Module['velmoraEvents'];
  return q && q.length ? q.shift() : 0;
});

EM_JS(int, WebHeldKeys, (), { return Module['velmoraHeld'] | 0; });

EM_JS(void, WebDesktopSize, (int32_t* width, int32_t* height), {
  HEAP32[width >> 2] = window.innerWidth | 0;
  HEAP32[height >> 2] = window.innerHeight | 0;
});

// A turn for the browser without the 4 ms clamp of nested timers.
EM_JS(void, WebYield, (), {
  Asyncify.handleSleep(function(wakeUp) {
    if (!Module['yieldChannel']) {
      Module['yieldChannel'] = new MessageChannel();
      Module['yieldChannel'].port1.onmessage = function() { var w = Module['yieldWake']; Module['yieldWake'] = null; if (w) w(); };
    }
    Module['yieldWake'] = wakeUp;
    Module['yieldChannel'].port2.postMessage(0);
  });
});
// clang-format on

void DesktopSize(int32_t* width, int32_t* height) { WebDesktopSize(width, height); }

int CreateWindow(const VideoWindowDesc& desc) {
  webVideo = WebVideoState{};
  webVideo.width = desc.width;
  webVideo.height = desc.height;
  WebCanvasOpen(desc.width, desc.height);
  return 1;
}

void MoveWindow(int32_t, int32_t) {}  // the page places the canvas
void ShowWindow() {}
int32_t OpenDevice() { return 0; }
// The canvas keeps the frame size; the page scales it for full screen.
int32_t SetDisplayMode(int32_t, int32_t, int32_t) { return 0; }
int32_t CreatePrimary() { return 0; }
int32_t AttachClipper() { return 0; }

void QueryPixelFormat(VideoPixelFormat* format) { *format = VideoPixelFormat{32, 0xFF0000u, 0xFF00u, 0xFFu}; }

int32_t CreateBackSurface(int32_t width, int32_t height, const VideoPixelFormat&) {
  webVideo.surface.assign(size_t(width) * size_t(height), 0);
  webVideo.width = width;
  webVideo.height = height;
  return 0;
}

int Lock(VideoLock* lock) {
  if (webVideo.surface.empty()) return 0;
  *lock = VideoLock{webVideo.surface.data(), webVideo.width * 4};
  return 1;
}

void Unlock() {}

int32_t Show() {
  if (webVideo.surface.empty()) return -1;
  WebCanvasShow(webVideo.surface.data(), webVideo.width, webVideo.height);
  return 0;
}

int32_t Blit(const VideoRect&) { return Show(); }
int32_t Flip() { return Show(); }
void Restore() {}

void ClientRect(VideoRect* rect) { *rect = VideoRect{0, 0, webVideo.width, webVideo.height}; }

int PollEvent(VideoEvent* event) {
  if (!webVideo.activated) {
    webVideo.activated = 1;
    *event = VideoEvent{VIDEO_EVENT_ACTIVATE};
    return 1;
  }
  if (int kind = WebTakeEvent()) {
    *event = VideoEvent{kind};
    return 1;
  }
  double now = emscripten_get_now();
  if (now - webVideo.lastYield >= YIELD_EVERY_MS) {
    WebYield();
    webVideo.lastYield = emscripten_get_now();
    if (int kind = WebTakeEvent()) {
      *event = VideoEvent{kind};
      return 1;
    }
  }
  return 0;
}

void HideCursor() {}
// The canvas keeps the last picture after the show.
void Release() { webVideo.surface.clear(); }
void DestroyWindow() { Release(); }

void ReadInput(VideoInput* input) { *input = VideoInput{uint32_t(WebHeldKeys()), 0, 0}; }
void CapturePointer(int32_t) {}

constexpr VideoBackend webBackend = {
    .name = "web",
    .desktopSize = DesktopSize,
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
    .pollEvent = PollEvent,
    .hideCursor = HideCursor,
    .release = Release,
    .destroyWindow = DestroyWindow,
    .readInput = ReadInput,
    .capturePointer = CapturePointer,
};

}  // namespace

// The desktop's window backend; in the browser it is the canvas.
const VideoBackend& SdlVideoBackend() { return webBackend; }

// Boxes go to standard error (the browser's console) only: the page shows the show's end.
void InstallSdlMessageBoxes() {}
