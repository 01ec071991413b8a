#include "platform/offline/capture_video.h"

#include <cstdio>
#include <cstring>

#include "platform/headless/headless_video.h"
#include "platform/offline/ffmpeg_pipe.h"
#include "platform/offline/png_writer.h"

CaptureVideoState captureVideo;

namespace {

// Frame copies per worker: one being encoded, one waiting.
constexpr int32_t SLOTS_PER_WORKER = 2;

bool EncodeFrame(FrameSlot& slot, void*) {
  return EncodePng(slot.pixels.data(), slot.width, slot.height, slot.pitch, &slot.encoded) != 0;
}

bool WriteEncodedFrame(FrameSlot& slot, void*) {
  char path[CAPTURE_PATH_MAX + 32];
  std::snprintf(path, sizeof path, "%s/frame_%06lld.png", captureVideo.directory,
                static_cast<long long>(slot.number + 1));
  if (!WriteFileBytes(path, slot.encoded)) return false;
  captureVideo.framesWritten++;  // only the worker whose turn it is writes
  return true;
}

bool KeepFrame(FrameSlot&, void*) { return true; }

bool StreamFrame(FrameSlot& slot, void*) {
  const size_t row = static_cast<size_t>(slot.width) * 4;
  for (int32_t y = 0; y < slot.height; y++) {
    const uint8_t* at = slot.pixels.data() + static_cast<size_t>(y) * slot.pitch;
    // Unpadded rows go out in one write.
    if (slot.pitch == static_cast<int32_t>(row)) {
      if (!FfmpegPipeWrite(captureVideo.streamFd, at, row * slot.height)) return false;
      break;
    }
    if (!FfmpegPipeWrite(captureVideo.streamFd, at, row)) return false;
  }
  captureVideo.framesWritten++;
  return true;
}

void Restart(const char* directory, int32_t workers, int fd) {
  HeadlessVideoReset();
  captureVideo.encoder.Finish();
  std::snprintf(captureVideo.directory, sizeof captureVideo.directory, "%s", directory);
  captureVideo.workers = workers > 0 ? workers : FramePipeline::DefaultWorkers();
  captureVideo.streamFd = fd;
  captureVideo.framesWritten = 0;
  const FramePipelineOps ops = fd >= 0 ? FramePipelineOps{KeepFrame, StreamFrame, nullptr}
                                       : FramePipelineOps{EncodeFrame, WriteEncodedFrame, nullptr};
  captureVideo.encoder.Start(captureVideo.workers, captureVideo.workers * SLOTS_PER_WORKER, ops);
}

}  // namespace

void CaptureVideoReset(const char* directory, int32_t workers) { Restart(directory, workers, -1); }

void CaptureVideoResetToStream(int fd) { Restart(".", 1, fd); }

bool CaptureVideoFailed() { return captureVideo.encoder.Failed(); }

int CaptureVideoFinish() { return captureVideo.encoder.Finish() ? 1 : 0; }

namespace {

int32_t WriteFrame() {
  const HeadlessVideoState& s = headlessVideo;
  if (s.surface.empty() || s.surfaceFormat.bitCount != 32 || !captureVideo.encoder.Running()) return -1;
  captureVideo.encoder.Submit(s.surface.data(), s.width, s.height, s.pitch);
  return 0;
}

int32_t CaptureBlit(const VideoRect&) { return WriteFrame(); }
int32_t CaptureFlip() { return WriteFrame(); }

// Frames are always 32-bit pixels, whatever a real display would offer.
void CapturePixelFormat(VideoPixelFormat* format) {
  *format = VideoPixelFormat{32, 0x00FF0000, 0x0000FF00, 0x000000FF};
}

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
