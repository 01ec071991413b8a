#include "shell/capture_movie.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/offline/ffmpeg_pipe.h"
#include "shell/video_output.h"

int MakeCaptureMovie(const char* directory) {
  if (!ProgramOnPath("ffmpeg")) return 0;
  const std::string dir(directory);
  const std::string frames = dir + "/frame_%06d.png", audio = dir + "/audio.wav", video = dir + "/video.mp4";
  const std::string part = PartVideoName(video.c_str());
  const char* argv[] = {"ffmpeg",    "-loglevel",    "error",    "-y",          "-framerate", "50",
                        "-i",        frames.c_str(), "-i",       audio.c_str(), "-fflags",    "+bitexact",
                        "-c:v",      "libx264",      "-pix_fmt", "yuv420p",     "-c:a",       "aac",
                        "-shortest", part.c_str(),   nullptr};
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return 0;
  if (child == 0) {
    execvp("ffmpeg", const_cast<char* const*>(argv));
    _exit(127);
  }
  int status = 0;
  const bool made = waitpid(child, &status, 0) >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!PlaceVideo(video.c_str(), made)) {
    std::fprintf(stderr, "ffmpeg could not make %s; the frames and audio.wav are kept\n", video.c_str());
    return 0;
  }
  std::fprintf(stderr, "video: %s\n", video.c_str());
  return 1;
}
