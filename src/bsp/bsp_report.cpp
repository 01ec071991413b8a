/*
 * Reports loader failures on the console unless bspWorld.quiet is set, returning 0 for callers to
 * pass on.
 */
#include "bsp/bsp_report.h"

#include "bsp/bsp_world.h"
#include "core/escape.h"

#include <cstdarg>
#include <cstdio>

#include "core/console.h"

int BspRefuse(const char* file, const char* format, ...) {
  char* text = bspWorld.refusal;
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof bspWorld.refusal, format, args);
  va_end(args);
  // The reason is already stored, so a quiet caller can still read bspWorld.refusal.
  if (bspWorld.quiet) return 0;
  ConsoleEndLine();
  const Escaped shown(text);
  std::printf("- %s\n", shown.text);
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", Escaped(file).text, shown.text);
  return 0;
}

int BspLoadLabel(const char* label) {
  if (bspWorld.quiet) return 0;
  ConsoleEndLine();
  std::fputs(label, stdout);
  std::fflush(stdout);
  return 0;
}
