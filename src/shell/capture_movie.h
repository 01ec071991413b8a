#pragma once
// After a capture: DIR/video.mp4 from the frames and the sound, when ffmpeg is installed.

// 1 when the video was made, 0 when ffmpeg is missing or failed (the frames stay either way).
int MakeCaptureMovie(const char* directory);
