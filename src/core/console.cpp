#include "core/console.h"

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
