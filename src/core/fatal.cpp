#include "core/fatal.h"

#include <cstdarg>
#include <cstdio>

#include "core/escape.h"

namespace {

void DefaultFatalExit(const char* message) {
  if (message) std::fprintf(stderr, "%s\n", message);
}

// The one installed handler; written at start-up only, before the show runs.
FatalExitHandler fatalExitHandler = DefaultFatalExit;

}  // namespace

FatalExitHandler SetFatalExitHandler(FatalExitHandler handler) {
  FatalExitHandler previous = fatalExitHandler;
  // Null is never stored, so FatalExit can call the pointer unchecked.
  fatalExitHandler = handler ? handler : DefaultFatalExit;
  return previous;
}

// Every report may carry names from files: escaped here once for every
// handler, with the report's own line breaks kept.
void FatalExit(const char* message) {
  if (!message) {
    fatalExitHandler(nullptr);
    return;
  }
  char text[1024];
  EscapeUnprintable(message, text, sizeof text, /*keepLineEnds=*/true);
  fatalExitHandler(text);
}

void FatalExitv(const char* format, va_list args) {
  // Gone once this call returns, so a handler must copy any text it keeps.
  char text[256];
  std::vsnprintf(text, sizeof text, format, args);
  FatalExit(text);
}

void FatalExitf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FatalExitv(format, args);
  va_end(args);
}
