#include "script/location.h"

#include <cstdio>
#include <cstring>

#include "script/script_state.h"

namespace {

const char* FileNameOf(int32_t file) {
  const ScriptState& s = scriptState;
  return s.fileNames.contains(file) ? s.fileNames[file].name : "?";
}

// The current place and its text; 0 when there is none.
int CurrentPlace(SourceLocation* where, const char** text) {
  const ScriptState& s = scriptState;
  if (s.parsing) {
    *where = s.parseLocation;
    *text = s.parseToken;
  } else if (s.entries.contains(s.runningEntry)) {
    *where = s.entries[s.runningEntry].location;
    *text = s.entries[s.runningEntry].text;
    if (!(*text)[0]) *text = "0";  // a time stamp of 0 reads as a command entry without text
  } else {
    return 0;
  }
  return 1;
}

}  // namespace

int DescribeScriptLine(char* out, size_t size) {
  SourceLocation where;
  const char* text;
  if (!CurrentPlace(&where, &text)) return 0;
  std::snprintf(out, size, "%s:%d", FileNameOf(where.file), where.line);
  return 1;
}

int DescribeScriptLocation(char* out, size_t size) {
  SourceLocation where;
  const char* text;
  if (!CurrentPlace(&where, &text)) return 0;
  // An unclosed command runs to the end of the text and ends in the blanks of the line ends.
  int length = static_cast<int>(std::strlen(text));
  while (length > 0 && text[length - 1] == ' ') --length;
  std::snprintf(out, size, "%s:%d: %.*s", FileNameOf(where.file), where.line, length, text);
  return 1;
}
