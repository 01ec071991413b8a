#include "core/engine_exception.h"

#include <cstdio>

#include "core/fatal.h"

void EngineException(const char* message) { FatalExitf("EXCEPTION:\n  [%s]  sorry...", message); }

void EngineExceptionf(const char* format, ...) {
  // The caller's format inside the report's frame: one formatting, one 255-character limit.
  char framed[256];
  std::snprintf(framed, sizeof framed, "EXCEPTION:\n  [%s]  sorry...", format);
  va_list args;
  va_start(args, format);
  FatalExitv(framed, args);
  va_end(args);
}
