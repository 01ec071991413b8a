#pragma once
// The offline capture video backend: the headless memory surfaces in 32-bit
// format, and every presented picture written as DIR/frame_000001.png, ...
// The PNG files are encoded on worker threads while the show draws on; they
// are written in frame order, so what is on disk is always a run of frames
// from the first. A lock of the back surface hands out the frame pipeline's
// next slot itself, so the picture is converted straight into it (no copy).
// Besides the files (or instead of them) the raw frames can go to a stream,
// an ffmpeg making the video as the frames are drawn.

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/offline/frame_pipeline.h"

constexpr int CAPTURE_PATH_MAX = 4096;

struct CaptureVideoState {
  char directory[CAPTURE_PATH_MAX] = ".";
  int32_t workers = 1;
  int streamFd = -1;                      // raw frames go here too (or instead of PNG files)
  int32_t writeFiles = 1;                 // PNG files into directory
  int32_t scale = 1;                      // frames written at 1, 2 or 3 times the drawn size
  std::atomic<int32_t> streamFailed{0};   // the stream stopped taking frames
  std::atomic<int32_t> framesWritten{0};  // by the workers; final after CaptureVideoFinish
  FramePipeline encoder;
};

extern CaptureVideoState captureVideo;

// Resets the headless surfaces too; frames go into directory (which must
// exist), encoded by `workers` threads (0: FramePipeline::DefaultWorkers()).
// With a streamFd each frame also goes there raw, after its file: a stream
// that stops taking them only sets streamFailed, the files go on.
// Frames are written `scale` times as wide and high, each pixel a square.
void CaptureVideoReset(const char* directory, int32_t workers = 0, int streamFd = -1, int32_t scale = 1);

// Raw frames into fd only (one worker writes them, so the show draws on
// meanwhile); a stream that stops taking them fails the capture.
void CaptureVideoResetToStream(int fd, int32_t scale = 1);

// A picture scale times as wide and high, each pixel a square of pixels (no
// smoothing), into out (pitch width × scale × 4).
void ScalePicture(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, int32_t scale,
                  std::vector<uint8_t>* out);

// True once a frame could not be encoded or written (no later frame is written).
bool CaptureVideoFailed();

// Waits until every presented frame is written and stops the workers: 1 when
// all were written.
int CaptureVideoFinish();
