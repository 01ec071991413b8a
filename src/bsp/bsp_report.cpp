#include "bsp/bsp_report.h"

#include <cstdarg>
#include <cstdio>


int BspRefuse(const char* file, const char* format, ...) {
  char text[224];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::printf("- %s\n", text);
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", file, text);
  return 0;
}

int BspLoadLabel(const char* label) {
  std::fputs(label, stdout);
  std::fflush(stdout);
  return 0;
}
