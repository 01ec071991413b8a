#include "script/exception.h"

#include <cstdarg>
#include <cstdio>

#include "core/fatal.h"
#include "script/location.h"
#include "script/script_state.h"

void ScriptException(const char* message) {
  char where[512];
  int located = DescribeScriptLocation(where, sizeof where);
  if (scriptState.checking) {
    ++scriptState.problemCount;
    if (located)
      std::printf("%s: %s\n", where, message);
    else
      std::printf("%s\n", message);
    return;
  }
  char text[512];
  std::snprintf(text, sizeof text, "** SCRIPT EXCEPTION **\nException: [%s] at relative time=%.1f",
                message, static_cast<double>(scriptState.scriptTime));
  scriptState.terminate = 1;
  if (located) std::fprintf(stderr, "%s\n", where);
  FatalExit(text);
}

void ScriptExceptionf(const char* format, ...) {
  char message[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  ScriptException(message);
}
