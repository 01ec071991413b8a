#include "script/exception.h"
#include "core/console.h"

#include <cstdarg>
#include <cstdio>

#include "core/escape.h"
#include "core/fatal.h"
#include "script/location.h"
#include "script/script_state.h"

void ScriptException(const char* rawMessage) {
  char message[1024];
  EscapeUnprintable(rawMessage, message, sizeof message);
  char rawWhere[512], where[1024];
  int located = DescribeScriptLocation(rawWhere, sizeof rawWhere);
  if (located) EscapeUnprintable(rawWhere, where, sizeof where);
  if (scriptState.checking) {
    ++scriptState.problemCount;
    if (located)
      std::printf("%s: %s\n", where, message);
    else
      std::printf("%s\n", message);
    return;
  }
  char text[sizeof message + 96];
  std::snprintf(text, sizeof text, "** SCRIPT EXCEPTION **\nException: [%s] at relative time=%.1f", message,
                static_cast<double>(scriptState.scriptTime));
  scriptState.terminate = 1;
  ConsoleEndLine();
  if (located) std::fprintf(stderr, "%s\n", where);
  FatalExit(text);
}

void ScriptExceptionv(const char* format, va_list args) {
  char message[256];
  std::vsnprintf(message, sizeof message, format, args);
  ScriptException(message);
}

void ScriptExceptionf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ScriptExceptionv(format, args);
  va_end(args);
}

void ReportFileFault(const char* file, const char* reason) {
  ConsoleEndLine();
  std::fprintf(stderr, "velmora: %s: %s\n", Escaped(file).text, Escaped(reason).text);
}

static void ReportFault(void* file, const char* text) {
  ReportFileFault(static_cast<const char*>(file), text);
}

ProblemSink FileFaultSink(const char* file) { return ProblemSink{ReportFault, const_cast<char*>(file)}; }
