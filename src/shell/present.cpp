// Presentation of a finished frame: convert into the back surface, then blit
// it to the client area (window) or flip (full screen).
#include "shell/convert_pixels.h"
#include "shell/display.h"
#include "shell/shell_state.h"

namespace {

void ConvertIntoSurface(const VideoLock& lock, const uint32_t* frame, int32_t pixelCount) {
  const DisplayState& d = shellState.display;
  if (lock.pitch == ExpectedPitch(d.convertWidth, d.convertBpp)) {
    if (lock.streaming && d.convertBpp == 32)
      StreamPixels32(lock.pixels, frame, pixelCount);
    else
      ConvertPixels(lock.pixels, frame, pixelCount);
    return;
  }
  // A padded surface: row by row.
  auto* rows = static_cast<uint8_t*>(lock.pixels);
  for (int32_t r = 0; r < d.convertHeight; r++) {
    ConvertPixels(rows + static_cast<int64_t>(r) * lock.pitch,
                  frame + static_cast<int64_t>(r) * d.convertWidth, d.convertWidth);
  }
}

void Flip(const VideoBackend& b) {
  for (;;) {
    int32_t result = b.flip();
    if (result == VIDEO_SURFACE_LOST) {
      if (b.restore) b.restore();  // the frame is skipped
      return;
    }
    if (result != VIDEO_STILL_DRAWING) return;
  }
}

}  // namespace

void Present(const uint32_t* frame, int32_t pixelCount) {
  DisplayState& d = shellState.display;
  if (!d.activated || !d.deviceOpen || !d.backend) return;
  const VideoBackend& b = *d.backend;
  VideoLock lock{};
  if (b.lock(&lock)) {
    ConvertIntoSurface(lock, frame, pixelCount);
    if (b.unlock) b.unlock();
    d.lastPresented = frame;
  }
  if (shellState.settings.windowed) {
    const VideoRect& r = d.clientRect;
    if (r.right - r.left > 0 && r.bottom - r.top > 0) b.blit(r);
  } else {
    Flip(b);
  }
}
