#pragma once
// --capture's DIR/video.mp4, when ffmpeg is installed: ffmpeg is fed the same
// frames as the PNG files, and the same sound as audio.wav, while they are
// made, so the video is ready when the capture is. Without ffmpeg nothing
// changes; a video that fails never fails the frames and the sound.

#include <cstdint>

#include "platform/soundkit.h"

// Starts ffmpeg for DIR/video.mp4 (under its part name): the descriptor the
// raw frames go to, or -1 when ffmpeg is not installed or did not start.
int CaptureMovieStart(const char* directory, int32_t width, int32_t height);

// The sink that hands the sound to ffmpeg beside the WAV file; once ffmpeg
// stops taking it, it is dropped (the WAV goes on).
OfflineAudioSink CaptureMovieSound();

// After the last frame and sound: ffmpeg finishes the file, which gets its
// name when keep (the capture succeeded) and ffmpeg did; else it is removed.
// 1 when the video is in place.
int CaptureMovieFinish(const char* directory, bool keep);

// After a start-up failure: ends ffmpeg, no file (nothing when it is not running).
void CaptureMovieAbandon(const char* directory);
