#include "platform/offline/capture_video.h"

#include <cstdio>
#include <cstring>

#include "platform/headless/headless_video.h"
#include "platform/offline/png_writer.h"

CaptureVideoState captureVideo;

void CaptureVideoReset(const char* directory) {
  HeadlessVideoReset();
  captureVideo = CaptureVideoState{};
  std::snprintf(captureVideo.directory, sizeof captureVideo.directory, "%s", directory);
}

namespace {

int32_t WriteFrame() {
  const HeadlessVideoState& s = headlessVideo;
  if (s.surface.empty() || s.surfaceFormat.bitCount != 32) return -1;
  char path[CAPTURE_PATH_MAX + 32];
  std::snprintf(path, sizeof path, "%s/frame_%06d.png", captureVideo.directory,
                captureVideo.framesWritten + 1);
  if (!WritePng(path, s.surface.data(), s.width, s.height, s.pitch)) {
    captureVideo.writeFailed = 1;
    return -1;
  }
  captureVideo.framesWritten++;
  return 0;
}

int32_t CaptureBlit(const VideoRect&) { return WriteFrame(); }
int32_t CaptureFlip() { return WriteFrame(); }

// Frames are always 32-bit pixels, whatever a real display would offer.
void CapturePixelFormat(VideoPixelFormat* format) { *format = VideoPixelFormat{32, 0x00FF0000, 0x0000FF00, 0x000000FF}; }

VideoBackend MakeCaptureBackend() {
  VideoBackend backend = HeadlessVideoBackend();
  backend.name = "capture";
  backend.queryPixelFormat = CapturePixelFormat;
  backend.blit = CaptureBlit;
  backend.flip = CaptureFlip;
  return backend;
}

const VideoBackend captureBackend = MakeCaptureBackend();

}  // namespace

const VideoBackend& OfflineVideoBackend() { return captureBackend; }
