#include "platform/offline/capture_video.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/headless/headless_video.h"
#include "platform/offline/ffmpeg_pipe.h"
#include "platform/offline/png_writer.h"

CaptureVideoState captureVideo;

namespace {

// Frame copies per worker: one being encoded, three waiting, so that one
// worker held up (the disk, the machine's other work) does not stop the drawing.
constexpr int32_t SLOTS_PER_WORKER = 4;

// A frame as written: the slot's own pixels, or their enlargement in the worker's scratch.
struct Picture {
  const uint8_t* pixels;
  int32_t width, height, pitch;
};

Picture Written(const FrameSlot& slot) {
  const int32_t s = captureVideo.scale;
  if (s <= 1) return Picture{slot.pixels.data(), slot.width, slot.height, slot.pitch};
  return Picture{slot.scratch->data(), slot.width * s, slot.height * s, slot.width * s * 4};
}

// On any worker: the enlargement, then the PNG bytes.
bool EncodeFrame(FrameSlot& slot, void*) {
  const CaptureVideoState& c = captureVideo;
  if (c.scale > 1)
    ScalePicture(slot.pixels.data(), slot.width, slot.height, slot.pitch, c.scale, slot.scratch);
  if (!c.writeFiles) return true;
  const Picture p = Written(slot);
  return EncodePng(p.pixels, p.width, p.height, p.pitch, &slot.encoded) != 0;
}

bool StreamFrame(const Picture& p) {
  const size_t row = static_cast<size_t>(p.width) * 4;
  if (p.pitch == static_cast<int32_t>(row))  // unpadded rows go out in one write
    return FfmpegPipeWrite(captureVideo.streamFd, p.pixels, row * p.height);
  for (int32_t y = 0; y < p.height; y++)
    if (!FfmpegPipeWrite(captureVideo.streamFd, p.pixels + static_cast<size_t>(y) * p.pitch, row))
      return false;
  return true;
}

// In frame order: the file, then the stream while it takes frames.
bool CommitFrame(FrameSlot& slot, void*) {
  CaptureVideoState& c = captureVideo;
  if (c.writeFiles) {
    char name[40];
    std::snprintf(name, sizeof name, "/frame_%06lld.png", static_cast<long long>(slot.number + 1));
    const std::string path = std::string(c.directory) + name;
    if (!WriteFileBytes(path.c_str(), slot.encoded)) return false;
  }
  if (c.streamFd >= 0 && !c.streamFailed && !StreamFrame(Written(slot))) {
    c.streamFailed = 1;
    if (!c.writeFiles) return false;  // the stream was all there was
  }
  c.framesWritten++;  // only the worker whose turn it is writes
  return true;
}

void Restart(const char* directory, int32_t workers, int fd, bool files, int32_t scale) {
  HeadlessVideoReset();
  captureVideo.encoder.Finish();
  std::snprintf(captureVideo.directory, sizeof captureVideo.directory, "%s", directory);
  captureVideo.workers = workers > 0 ? workers : FramePipeline::DefaultWorkers();
  captureVideo.streamFd = fd;
  captureVideo.writeFiles = files;
  captureVideo.scale = scale > 1 ? scale : 1;
  captureVideo.streamFailed = 0;
  captureVideo.framesWritten = 0;
  const FramePipelineOps ops{EncodeFrame, CommitFrame, nullptr};
  captureVideo.encoder.Start(captureVideo.workers, captureVideo.workers * SLOTS_PER_WORKER, ops);
}

}  // namespace

void CaptureVideoReset(const char* directory, int32_t workers, int streamFd, int32_t scale) {
  Restart(directory, workers, streamFd, true, scale);
}

void CaptureVideoResetToStream(int fd, int32_t scale) { Restart(".", 1, fd, false, scale); }

void ScalePicture(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, int32_t scale,
                  std::vector<uint8_t>* out) {
  const size_t row = static_cast<size_t>(width) * scale * 4;
  out->resize(row * height * scale);
  uint8_t* to = out->data();
  for (int32_t y = 0; y < height; y++) {
    const uint8_t* from = pixels + static_cast<size_t>(y) * pitch;
    uint8_t* wide = to;
    for (int32_t x = 0; x < width; x++, from += 4)
      for (int32_t k = 0; k < scale; k++, wide += 4) std::memcpy(wide, from, 4);
    for (int32_t k = 1; k < scale; k++) std::memcpy(to + row * k, to, row);
    to += row * scale;
  }
}

bool CaptureVideoFailed() { return captureVideo.encoder.Failed(); }

int CaptureVideoFinish() { return captureVideo.encoder.Finish() ? 1 : 0; }

namespace {

// The back surface is the pipeline's next slot, so Present converts the
// frame straight into it; without a running pipeline it is the headless one.
int CaptureLock(VideoLock* lock) {
  HeadlessVideoState& s = headlessVideo;
  if (s.surface.empty() || s.lockFails) return 0;
  uint8_t* slot =
      captureVideo.encoder.Running() ? captureVideo.encoder.Acquire(s.width, s.height, s.pitch) : nullptr;
  *lock = VideoLock{slot ? slot : s.surface.data(), s.pitch, slot != nullptr};
  return 1;
}

// A picture presented without a lock of its own is the surface's again: a copy of it.
int32_t WriteFrame() {
  const HeadlessVideoState& s = headlessVideo;
  if (s.surface.empty() || s.surfaceFormat.bitCount != 32 || !captureVideo.encoder.Running()) return -1;
  if (!captureVideo.encoder.Queue())
    captureVideo.encoder.Submit(s.surface.data(), s.width, s.height, s.pitch);
  return 0;
}

// The rectangle is ignored: the whole surface is submitted, so each blit makes a frame of its own.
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
  backend.lock = CaptureLock;
  backend.blit = CaptureBlit;
  backend.flip = CaptureFlip;
  return backend;
}

const VideoBackend captureBackend = MakeCaptureBackend();

}  // namespace

const VideoBackend& OfflineVideoBackend() { return captureBackend; }
