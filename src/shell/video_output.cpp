/*
 * Feeds a run's frames and sound to an ffmpeg child process and decides whether the result gets
 * its real name. VideoOutputStart starts the encoder, then hands its two descriptors to the
 * capture backend and the offline sound sink. VideoOutputFinish or VideoOutputAbandon ends the
 * process through the shared shellState.videoPipe. ffmpeg itself writes only the part file, which
 * PlaceVideo then renames or removes.
 */
#include "shell/video_output.h"

#include <cstdio>
#include <string>

#include "platform/messagebox.h"
#include "platform/offline/capture_video.h"
#include "platform/offline/ffmpeg_pipe.h"
#include "platform/soundkit.h"
#include "shell/shell_state.h"

namespace {

int WriteSound(void* context, const int16_t* frames, int32_t count) {
  const int fd = *static_cast<const int*>(context);
  // One stereo frame is two 16-bit samples, so 441 frames make 1764 bytes.
  return FfmpegPipeWrite(fd, frames, static_cast<size_t>(count) * 4) ? 0 : -1;
}

void ErrorBox(const char* text) { ShowMessageBox(text, "Error", MESSAGE_BOX_OK); }

}  // namespace

int StartVideoEncoder(const char* path, int32_t width, int32_t height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height), part = PartVideoName(path);
  // Both inputs are fully described, so ffmpeg need not read ahead to probe
  // them: it would wait for seconds of sound while the frames wait for it.
  const char* argv[] = {
      "ffmpeg",     "-loglevel", "error",    "-y",       "-probesize", "32",          "-analyzeduration",
      "0",          "-f",        "rawvideo", "-pix_fmt", "bgr0",       "-video_size", size.c_str(),
      "-framerate", "50",        "-i",       "pipe:0",   "-probesize", "32",          "-analyzeduration",
      "0",          "-f",        "s16le",    "-ar",      "44100",      "-ac",         "2",
      "-i",         "pipe:3",    "-pix_fmt", "yuv420p",  part.c_str(), nullptr};
  // Noted before ffmpeg starts, so the name is in shellState by the time the part file can exist.
  std::snprintf(shellState.abandonOnSignal[1], ABANDON_PATH_MAX, "%s", part.c_str());
  return FfmpegPipeOpen(&shellState.videoPipe, argv);
}

int VideoOutputStart(const char* path, int32_t width, int32_t height, int32_t scale) {
  if (!ProgramOnPath("ffmpeg")) {
    ErrorBox("--video needs ffmpeg, which is not installed (not found on the PATH)");
    return 0;
  }
  FfmpegPipe& pipe = shellState.videoPipe;
  if (!StartVideoEncoder(path, width * scale, height * scale)) {
    ErrorBox("--video: ffmpeg could not be started");
    return 0;
  }
  CaptureVideoResetToStream(pipe.videoFd, scale);
  // The sink gets the address of audioFd and WriteSound reads it at each call, so videoPipe must
  // stay in place while sound is written.
  if (SoundKitOfflineOpenSink(OfflineAudioSink{WriteSound, &pipe.audioFd}) != 0) {
    FfmpegPipeClose(&pipe);
    ErrorBox("--video: the sound could not be set up");
    return 0;
  }
  return 1;
}

int VideoOutputFinish(const char* path) {
  const int status = FfmpegPipeClose(&shellState.videoPipe);
  if (status == 0 && !PlaceVideo(path, true)) {
    char text[512];
    std::snprintf(text, sizeof text, "Video: %s could not be given its name", path);
    ErrorBox(text);
    return 0;
  }
  if (status == 0) {
    std::fprintf(stderr, "video: %s\n", path);
    return 1;
  }
  PlaceVideo(path, false);
  char text[512];
  std::snprintf(text, sizeof text, "Video: ffmpeg could not make %s (exit status %d)", path, status);
  ErrorBox(text);
  return 0;
}

void VideoOutputAbandon(const char* path) {
  if (shellState.videoPipe.pid <= 0) return;
  FfmpegPipeKill(&shellState.videoPipe);
  PlaceVideo(path, false);
}

std::string PartVideoName(const char* path) {
  const std::string name(path);
  const size_t slash = name.rfind('/'), dot = name.rfind('.');
  // "out/a.mp4" becomes "out/a.part.mp4". A dot in a directory name or at the start of the file
  // name is no extension: "out.d/clip" becomes "out.d/clip.part". Without a slash, npos + 1 wraps
  // to 0, so the last test also catches a bare ".clip".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
    return name + ".part";
  return name.substr(0, dot) + ".part" + name.substr(dot);
}

int PlaceVideo(const char* path, bool ok) {
  const std::string part = PartVideoName(path);
  // A failed rename falls through to the removal, just as a failed encode does.
  if (ok && std::rename(part.c_str(), path) == 0) return 1;
  std::remove(part.c_str());
  return 0;
}
