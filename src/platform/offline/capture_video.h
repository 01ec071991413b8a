#pragma once
// The offline capture video backend: the headless memory surfaces in 32-bit
// format, and every presented picture written as DIR/frame_000001.png, ...

#include <cstdint>

constexpr int CAPTURE_PATH_MAX = 4096;

struct CaptureVideoState {
  char directory[CAPTURE_PATH_MAX] = ".";
  int32_t framesWritten = 0;
  int32_t writeFailed = 0;  // 1 after a frame could not be written
};

extern CaptureVideoState captureVideo;

// Resets the headless surfaces too; frames go into directory (which must exist).
void CaptureVideoReset(const char* directory);
