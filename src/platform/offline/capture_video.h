#pragma once
// The offline capture video backend: the headless memory surfaces in 32-bit
// format, and every presented picture written as DIR/frame_000001.png, ...
// The PNG files are encoded on worker threads while the show draws on; they
// are written in frame order, so what is on disk is always a run of frames
// from the first.

#include <atomic>
#include <cstdint>

#include "platform/offline/frame_pipeline.h"

constexpr int CAPTURE_PATH_MAX = 4096;

struct CaptureVideoState {
  char directory[CAPTURE_PATH_MAX] = ".";
  int32_t workers = 1;
  int streamFd = -1;                      // raw frames go here instead of PNG files
  std::atomic<int32_t> framesWritten{0};  // by the workers; final after CaptureVideoFinish
  FramePipeline encoder;
};

extern CaptureVideoState captureVideo;

// Resets the headless surfaces too; frames go into directory (which must
// exist), encoded by `workers` threads (0: FramePipeline::DefaultWorkers()).
void CaptureVideoReset(const char* directory, int32_t workers = 0);

// Raw frames into fd (one worker writes them, so the show draws on meanwhile).
void CaptureVideoResetToStream(int fd);

// True once a frame could not be encoded or written (no later frame is written).
bool CaptureVideoFailed();

// Waits until every presented frame is written and stops the workers: 1 when
// all were written.
int CaptureVideoFinish();
