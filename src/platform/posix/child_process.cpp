/*
 * Runs a program as a child process and gathers its standard output and error through one
 * non-blocking pipe. Polls empty the pipe before asking whether the child has ended, so a
 * talkative child does not stay stuck on a full pipe between them. Both the normal end and a kill
 * go through Reap, which clears pid, so later polls and kills do nothing.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

void ReadAvailable(ChildProcess* child) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(child->outputFd, buffer, sizeof buffer);
    if (got > 0) {
      child->output.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return;  // EAGAIN, or the end once the child closed its side
  }
}

void Reap(ChildProcess* child, int raw) {
  // Output written between the last read and the exit is still in the pipe, so drain before
  // closing.
  ReadAvailable(child);
  close(child->outputFd);
  child->outputFd = -1;
  child->pid = -1;
  child->status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace

int ChildStart(ChildProcess* child, const char* const* argv) {
  *child = ChildProcess{};
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return 0;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return 0;
  }
  if (pid == 0) {
    dup2(fds[1], 1);  // the copies lose close-on-exec; nothing else of ours reaches the program
    dup2(fds[1], 2);
    execv(argv[0], const_cast<char* const*>(argv));
    _exit(127);
  }
  close(fds[1]);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  child->pid = pid;
  child->outputFd = fds[0];
  return 1;
}

int ChildPoll(ChildProcess* child) {
  if (child->pid <= 0) return 0;
  ReadAvailable(child);
  int raw = 0;
  const pid_t done = waitpid(child->pid, &raw, WNOHANG);
  if (done == 0) return 1;
  Reap(child, done == child->pid ? raw : -1);
  return 0;
}

void ChildKill(ChildProcess* child) {
  if (child->pid <= 0) return;
  kill(child->pid, SIGKILL);
  int raw = 0;
  waitpid(child->pid, &raw, 0);
  Reap(child, raw);
}
