// The output window in a browser: the back surface lives in memory and each
// blit copies it into the page's canvas. Keys come from the page's listeners;
// the event pump gives the browser its turn (ASYNCIFY), so the page paints,
// the audio callback runs and the blocking main loop goes on where it was.

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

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
// The page's key listeners queue the events (Escape or another key, the
// numbers the caller passes) and keep the codes of the keys held.
EM_JS(void, WebCanvasOpen, (int width, int height, int escapeEvent, int otherKeyEvent), {
  var canvas = Module['canvas'] || document.getElementById('canvas');
  Module['canvas'] = canvas;
  canvas.width = width;
  canvas.height = height;
  Module['canvasImage'] = canvas.getContext('2d').createImageData(width, height);
  if (!Module['velmoraEvents']) {
    Module['velmoraEvents'] = [];
    Module['velmoraHeld'] = {};
    window.addEventListener('keydown', function(e) {
      Module['velmoraEvents'].push(e.key === 'Escape' ? escapeEvent : otherKeyEvent);
      Module['velmoraHeld'][e.code] = true;
    });
    window.addEventListener('keyup', function(e) { delete Module['velmoraHeld'][e.code]; });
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

EM_JS(int, WebKeyHeld, (const char* code), {
  var held = Module['velmoraHeld'];
  return held && held[UTF8ToString(code)] ? 1 : 0;
});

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

// The keys the map viewer reads, by the page's key codes.
struct WebKey {
  const char* code;
  uint32_t bit;
};
constexpr WebKey WEB_KEYS[] = {
    {"ArrowUp", VIDEO_KEY_UP},     {"ArrowDown", VIDEO_KEY_DOWN},
    {"ArrowLeft", VIDEO_KEY_LEFT}, {"ArrowRight", VIDEO_KEY_RIGHT},
    {"KeyW", VIDEO_KEY_W},         {"KeyA", VIDEO_KEY_A},
    {"KeyS", VIDEO_KEY_S},         {"KeyD", VIDEO_KEY_D},
    {"PageUp", VIDEO_KEY_PAGE_UP}, {"PageDown", VIDEO_KEY_PAGE_DOWN},
};

void DesktopSize(int32_t* width, int32_t* height) { WebDesktopSize(width, height); }

// The page places the canvas and scales it for full screen: no window to
// move or show, no device, display mode or clipper to set up.
int CreateWindow(const VideoWindowDesc& desc) {
  webVideo = WebVideoState{};
  webVideo.width = desc.width;
  webVideo.height = desc.height;
  WebCanvasOpen(desc.width, desc.height, VIDEO_EVENT_KEY_ESCAPE, VIDEO_EVENT_KEY_OTHER);
  return 1;
}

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

int32_t Show() {
  if (webVideo.surface.empty()) return -1;
  WebCanvasShow(webVideo.surface.data(), webVideo.width, webVideo.height);
  return 0;
}

int32_t Blit(const VideoRect&) { return Show(); }
int32_t Flip() { return Show(); }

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

// The canvas keeps the last picture after the show.
void Release() { webVideo.surface.clear(); }
void DestroyWindow() { Release(); }

void ReadInput(VideoInput* input) {
  *input = VideoInput{};
  for (const WebKey& key : WEB_KEYS)
    if (WebKeyHeld(key.code)) input->held |= key.bit;
}

constexpr VideoBackend WEB_VIDEO_BACKEND = {
    .name = "web",
    .desktopSize = DesktopSize,
    .createWindow = CreateWindow,
    .queryPixelFormat = QueryPixelFormat,
    .createBackSurface = CreateBackSurface,
    .lock = Lock,
    .blit = Blit,
    .flip = Flip,
    .clientRect = ClientRect,
    .pollEvent = PollEvent,
    .release = Release,
    .destroyWindow = DestroyWindow,
    .readInput = ReadInput,
};

}  // namespace

const VideoBackend& WebVideoBackend() { return WEB_VIDEO_BACKEND; }
