#include "platform/offline/ffmpeg_pipe.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A second of sound fits in the pipe, so writing the sound does not wait for
// ffmpeg to come round to it while it is busy with the frames.
constexpr int AUDIO_PIPE_BYTES = 1 << 20;
constexpr int CHILD_AUDIO_FD = 3;

void CloseFd(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

}  // namespace

bool ProgramOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  const std::string dirs(path);
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

int FfmpegPipeOpen(FfmpegPipe* p, const char* const* argv) {
  *p = FfmpegPipe{};
  int video[2], audio[2];
  if (pipe2(video, O_CLOEXEC) != 0) return 0;
  if (pipe2(audio, O_CLOEXEC) != 0) {
    close(video[0]);
    close(video[1]);
    return 0;
  }
  fcntl(audio[1], F_SETPIPE_SZ, AUDIO_PIPE_BYTES);  // a smaller pipe only makes waits likelier
  std::signal(SIGPIPE, SIG_IGN);                    // a child that stops reading gives EPIPE instead
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    for (int fd : {video[0], video[1], audio[0], audio[1]}) close(fd);
    return 0;
  }
  if (child == 0) {
    // Its own process group: Ctrl+C in the terminal reaches only us, and we
    // end the run normally, closing the pipes so ffmpeg completes the file.
    setpgid(0, 0);
    // dup2 clears close-on-exec on the copies, so only these two reach the program.
    if (dup2(video[0], STDIN_FILENO) < 0 || dup2(audio[0], CHILD_AUDIO_FD) < 0) _exit(127);
    execvp(argv[0], const_cast<char* const*>(argv));
    _exit(127);
  }
  close(video[0]);
  close(audio[0]);
  *p = FfmpegPipe{child, video[1], audio[1]};
  return 1;
}

int FfmpegPipeWrite(int fd, const void* data, size_t bytes) {
  const auto* at = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t n = write(fd, at, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    at += n;
    bytes -= static_cast<size_t>(n);
  }
  return 1;
}

int FfmpegPipeClose(FfmpegPipe* p) {
  CloseFd(&p->videoFd);
  CloseFd(&p->audioFd);
  if (p->pid < 0) return -1;
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(p->pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  p->pid = -1;
  return waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void FfmpegPipeKill(FfmpegPipe* p) {
  if (p->pid > 0) kill(p->pid, SIGKILL);
  FfmpegPipeClose(p);
}
