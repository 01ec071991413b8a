#include "script/exception.h"
#include "core/console.h"

#include <cstdarg>
#include <cstdio>

#include "core/escape.h"
#include "core/fatal.h"
#include "script/command.h"
#include "script/location.h"
#include "script/script_state.h"

// A command whose '(' is not closed on its own line runs on to a later ')':
// named once per entry, after its first report, so that the line the ')'
// is missing from is seen. A name without a '(' of its own (or a '#' taken
// for a comment) has its own report: the '(' it runs on to is another's.
static void NameUnclosedParenthesis() {
  ScriptState& s = scriptState;
  if (s.parsing || !s.entries.contains(s.runningEntry) || s.spanNamed == s.runningEntry) return;
  const ScriptEntry& e = s.entries[s.runningEntry];
  if (e.value != 0.0f || e.openLine != e.location.line || e.closeLine <= e.openLine) return;
  if (e.text[0] == '#' || !CommandHasOwnParenthesis(e.text)) return;
  s.spanNamed = s.runningEntry;
  if (s.checking)
    ScriptExceptionf("'(' not closed on line %d: the show reads the command on to the ')' on line %d!",
                     static_cast<int>(e.openLine), static_cast<int>(e.closeLine));
  else
    ScriptHint("'(' not closed on line %d: the show read the command on to the ')' on line %d",
               static_cast<int>(e.openLine), static_cast<int>(e.closeLine));
}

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
    NameUnclosedParenthesis();
    return;
  }
  char text[sizeof message + 96];
  std::snprintf(text, sizeof text, "** SCRIPT EXCEPTION **\nException: [%s] at relative time=%.1f", message,
                static_cast<double>(scriptState.scriptTime));
  scriptState.terminate = 1;
  ConsoleEndLine();
  if (located) std::fprintf(stderr, "%s\n", where);
  FatalExit(text);
  NameUnclosedParenthesis();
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

void ScriptHint(const char* format, ...) {
  char raw[512], text[1024], rawWhere[256], where[512] = "velmora";
  va_list args;
  va_start(args, format);
  std::vsnprintf(raw, sizeof raw, format, args);
  va_end(args);
  EscapeUnprintable(raw, text, sizeof text);
  if (DescribeScriptLine(rawWhere, sizeof rawWhere)) EscapeUnprintable(rawWhere, where, sizeof where);
  ConsoleEndLine();
  std::fflush(stdout);  // after the check's line it belongs to
  std::fprintf(stderr, "%s: %s\n", where, text);
}

void ReportFileFault(const char* file, const char* reason) {
  ConsoleEndLine();
  std::fprintf(stderr, "velmora: %s: %s\n", Escaped(file).text, Escaped(reason).text);
}

static void ReportFault(void* file, const char* text) {
  ReportFileFault(static_cast<const char*>(file), text);
}

// The cast only fits the name into the sink's untyped pointer; ReportFault turns it back and just
// reads it.
ProblemSink FileFaultSink(const char* file) { return ProblemSink{ReportFault, const_cast<char*>(file)}; }
