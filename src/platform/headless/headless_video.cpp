/*
 * A video backend kept entirely in memory, so that window, drawing and input code can run without
 * a display. Its functions share one global state, headlessVideo, which holds the settings to
 * report, the failure to simulate and a record of the calls made. Pixels live in a surface that
 * CreateBackSurface allocates and Lock exposes, while Blit and Flip merely record that they were
 * called. Events enter a ring through HeadlessVideoPushEvent and leave it through PollEvent.
 */
#include "platform/headless/headless_video.h"

#include <cstddef>

HeadlessVideoState headlessVideo;

// Replaces the whole state, which also discards queued events, the surface and any chosen failure.
void HeadlessVideoReset() { headlessVideo = HeadlessVideoState{}; }

void HeadlessVideoPushEvent(int32_t kind) {
  HeadlessVideoState& s = headlessVideo;
  if (s.eventCount == HEADLESS_EVENT_QUEUE) return;  // a full queue drops input, like a busy system
  // The write position wraps around: with the head in the last slot and one event waiting, the
  // next goes to slot 0.
  s.events[(s.eventHead + s.eventCount) % HEADLESS_EVENT_QUEUE] = VideoEvent{kind};
  s.eventCount++;
}

// The rectangle is stored before the event is queued, so whoever handles the event reads the new
// position.
void HeadlessVideoMoveClient(const VideoRect& rect, int32_t kind) {
  headlessVideo.windowRect = rect;
  HeadlessVideoPushEvent(kind);
}

namespace {

// Returns 0 unless this step is the one chosen to fail. A failCode of 0 becomes -1, since callers
// would take 0 for success.
int32_t Fails(int32_t step) {
  if (headlessVideo.failStep != step) return 0;
  return headlessVideo.failCode ? headlessVideo.failCode : -1;
}

void DesktopSize(int32_t* width, int32_t* height) {
  *width = headlessVideo.desktopWidth;
  *height = headlessVideo.desktopHeight;
}

// Returns 1 on success, unlike the device steps below, where 0 is success and other values are
// error codes.
int CreateWindow(const VideoWindowDesc& desc) {
  HeadlessVideoState& s = headlessVideo;
  if (Fails(HEADLESS_FAIL_WINDOW)) return 0;
  s.windowOpen = 1;
  s.fullScreen = desc.fullScreen;
  s.vsync = desc.vsync;
  s.windowRect = desc.fullScreen ? VideoRect{0, 0, s.desktopWidth, s.desktopHeight}
                                 : VideoRect{0, 0, desc.width, desc.height};
  return 1;
}

void MoveWindow(int32_t left, int32_t top) {
  VideoRect& r = headlessVideo.windowRect;
  // Keeps the size: a window of 640 by 480 at (0, 0) moved to (100, 50) becomes 100, 50, 740, 530.
  // The new rectangle is complete before it overwrites r.
  r = VideoRect{left, top, left + (r.right - r.left), top + (r.bottom - r.top)};
}

// Showing the window activates the application at once: there is no one to click it.
void ShowWindow() {
  headlessVideo.windowShown = 1;
  HeadlessVideoPushEvent(VIDEO_EVENT_ACTIVATE);
}

int32_t OpenDevice() { return Fails(HEADLESS_FAIL_OPEN_DEVICE); }

int32_t SetDisplayMode(int32_t width, int32_t height, int32_t) {
  if (int32_t code = Fails(HEADLESS_FAIL_DISPLAY_MODE)) return code;
  headlessVideo.windowRect = VideoRect{0, 0, width, height};
  return 0;
}

int32_t CreatePrimary() { return Fails(HEADLESS_FAIL_PRIMARY); }
int32_t AttachClipper() { return Fails(HEADLESS_FAIL_CLIPPER); }

void QueryPixelFormat(VideoPixelFormat* format) { *format = headlessVideo.format; }

int32_t CreateBackSurface(int32_t width, int32_t height, const VideoPixelFormat& format) {
  HeadlessVideoState& s = headlessVideo;
  // Tested before anything is stored, so a simulated failure leaves the previous surface intact.
  if (int32_t code = Fails(HEADLESS_FAIL_BACK_SURFACE)) return code;
  s.width = width;
  s.height = height;
  s.surfaceFormat = format;
  // Pitch is in bytes. A width of 320 at 16 bits with a padding of 8 gives 320 * 2 + 8 = 648,
  // which exposes callers that assume rows are packed.
  s.pitch = width * (format.bitCount / 8) + s.pitchPadding;
  s.surface.assign(static_cast<std::size_t>(s.pitch) * height, 0);
  return 0;
}

int Lock(VideoLock* lock) {
  HeadlessVideoState& s = headlessVideo;
  // The surface is empty before CreateBackSurface and after Release, so locking fails then too.
  // The address handed out holds only until the surface is reallocated or cleared.
  if (s.lockFails || s.surface.empty()) return 0;
  *lock = VideoLock{s.surface.data(), s.pitch};
  return 1;
}

void Unlock() {}

int32_t Blit(const VideoRect& clientRect) {
  headlessVideo.blits++;
  headlessVideo.lastBlit = clientRect;
  return 0;
}

int32_t Flip() {
  headlessVideo.flips++;
  return 0;
}

void Restore() {}

void ClientRect(VideoRect* rect) { *rect = headlessVideo.windowRect; }

int PollEvent(VideoEvent* event) {
  HeadlessVideoState& s = headlessVideo;
  if (s.eventCount == 0) return 0;
  *event = s.events[s.eventHead];
  s.eventHead = (s.eventHead + 1) % HEADLESS_EVENT_QUEUE;
  s.eventCount--;
  return 1;
}

void HideCursor() { headlessVideo.cursorHidden = 1; }

// Counts the calls, and drops the pixels so that a later Lock fails until a new back surface is
// created.
void Release() {
  headlessVideo.released++;
  headlessVideo.surface.clear();
}

void DestroyWindow() {
  headlessVideo.windowOpen = 0;
  headlessVideo.windowShown = 0;
}

// What a test has set as held; the motion is taken once.
void ReadInput(VideoInput* input) {
  *input = headlessVideo.input;
  headlessVideo.input.mouseDx = headlessVideo.input.mouseDy = 0;
}
void CapturePointer(int32_t on) { headlessVideo.pointerCaptured = on; }
void SetTitle(const char* title) { headlessVideo.title = title; }

constexpr VideoBackend headlessBackend = {
    .name = "headless",
    .desktopSize = DesktopSize,
    .hasDisplay = nullptr,  // its window is memory: always there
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
    .setTitle = SetTitle,
};

}  // namespace

const VideoBackend& HeadlessVideoBackend() { return headlessBackend; }
