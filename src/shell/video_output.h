#pragma once
// --video FILE: the frames and the sound go straight into ffmpeg through two
// pipes (raw 32-bit frames at 50 per second, 16-bit stereo sound at 44.1 HZ),
// which encodes them with the defaults of its build for the file's kind
// (H.264 and AAC for .mp4 where it has them). No PNG or WAV file is written.

#include <cstdint>
#include <string>

// Starts ffmpeg (shellState.videoPipe) making path from raw frames of that
// size on its standard input and sound on descriptor 3: 1, or 0 when it could
// not be started. Says nothing; the callers do.
int StartVideoEncoder(const char* path, int32_t width, int32_t height);

// Starts ffmpeg and points the capture backend and the offline sound device at
// it. 1, or 0 after the message saying why (ffmpeg missing or not started).
// Frames are written scale times the drawn size.
int VideoOutputStart(const char* path, int32_t width, int32_t height, int32_t scale = 1);

// After the last frame and sound: closes the pipes and waits for ffmpeg to
// finish the file. 1 when it did.
int VideoOutputFinish(const char* path);

// After a start-up failure: ends ffmpeg without a file (nothing when it is not running).
void VideoOutputAbandon(const char* path);

// ffmpeg writes a video under this name (".part" before the extension, which
// tells ffmpeg the file's kind) and it is renamed to path once ffmpeg finished
// it, so a file under its real name is always whole.
std::string PartVideoName(const char* path);

// Renames the part file to path when ok, else removes it; 1 when the file is in place.
int PlaceVideo(const char* path, bool ok);
