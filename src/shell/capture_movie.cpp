/*
 * Feeds a running ffmpeg through shellState.videoPipe. Starting returns the descriptor for frames,
 * the sink passes sound to the audio descriptor, and finishing closes the pipe and settles whether
 * the file stays.
 */
#include "shell/capture_movie.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/offline/ffmpeg_pipe.h"
#include "shell/shell_state.h"
#include "shell/video_output.h"

namespace {

std::string VideoPath(const char* directory) { return std::string(directory) + "/video.mp4"; }

// A frame is two 16-bit samples, 4 bytes, so 1000 frames write 4000 bytes. The result is 0 even
// when the write fails.
int WriteSound(void*, const int16_t* frames, int32_t count) {
  FfmpegPipe& pipe = shellState.videoPipe;
  if (pipe.audioFd >= 0 && !FfmpegPipeWrite(pipe.audioFd, frames, static_cast<size_t>(count) * 4)) {
    close(pipe.audioFd);  // ffmpeg has gone: the sound is for audio.wav alone from here
    // Makes later calls skip the closed descriptor.
    pipe.audioFd = -1;
  }
  return 0;
}

}  // namespace

int CaptureMovieStart(const char* directory, int32_t width, int32_t height) {
  if (!ProgramOnPath("ffmpeg")) return -1;
  if (!StartVideoEncoder(VideoPath(directory).c_str(), width, height)) {
    std::fprintf(stderr, "velmora: ffmpeg could not be started: the capture makes no video\n");
    return -1;
  }
  return shellState.videoPipe.videoFd;
}

OfflineAudioSink CaptureMovieSound() { return OfflineAudioSink{WriteSound, nullptr}; }

int CaptureMovieFinish(const char* directory, bool keep) {
  if (shellState.videoPipe.pid <= 0) return 0;
  const std::string path = VideoPath(directory);
  const int status = FfmpegPipeClose(&shellState.videoPipe);
  // A nonzero exit status discards the video even when keep is set; the message is left out when
  // discarding was asked for.
  if (!PlaceVideo(path.c_str(), keep && status == 0)) {
    if (keep)
      std::fprintf(stderr, "Capture: ffmpeg could not make %s (exit status %d)\n", path.c_str(), status);
    return 0;
  }
  std::fprintf(stderr, "video: %s\n", path.c_str());
  return 1;
}

void CaptureMovieAbandon(const char* directory) { VideoOutputAbandon(VideoPath(directory).c_str()); }
