/*
 * Tracks an open progress line on standard error, and points descriptor 1 at standard error until
 * the held copy is given back.
 */
#include "core/console.h"

#include <unistd.h>

#include <cstdio>

ConsoleState console;

void ConsoleProgress(const char* text) {
  std::fprintf(stderr, "\r%s", text);
  std::fflush(stderr);
  console.progressOpen = 1;
}

void ConsoleEndLine() {
  if (console.progressOpen.exchange(0) == 0) return;
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

int ConsoleHoldStdout() {
  // Buffered text must leave before descriptor 1 changes its target.
  std::fflush(stdout);
  const int held = dup(STDOUT_FILENO);
  if (held >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
  return held;
}

void ConsoleGiveBackStdout(int& held) {
  std::fflush(stdout);
  if (held < 0) return;
  dup2(held, STDOUT_FILENO);
  close(held);
  held = -1;
}
