#include "script/loader.h"

#include <cstdint>
#include <cstring>

#include "core/file.h"
#include "core/stackheap.h"
#include "script/check.h"
#include "script/clean.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/number.h"
#include "script/script.h"
#include "script/script_state.h"
#include "script/suggest.h"
#include "script/text.h"
#include "script/timeline.h"

namespace {

// What a nested load replaces and gives back.
struct LoaderContext {
  const char* text;
  const ScriptLines* textLines;
  int32_t textFile;
  int32_t parsing;
  SourceLocation parseLocation;
  // Held as a copy, because a nested load overwrites scriptState.parseToken in place.
  char parseToken[SCRIPT_TEXT_SIZE];
};

LoaderContext SaveContext() {
  const ScriptState& s = scriptState;
  LoaderContext c{s.text, s.textLines, s.textFile, s.parsing, s.parseLocation, {}};
  CopyName(c.parseToken, s.parseToken, SCRIPT_TEXT_SIZE);
  return c;
}

void RestoreContext(const LoaderContext& c) {
  ScriptState& s = scriptState;
  s.text = c.text;
  s.textLines = c.textLines;
  s.textFile = c.textFile;
  s.parsing = c.parsing;
  s.parseLocation = c.parseLocation;
  CopyName(s.parseToken, c.parseToken, SCRIPT_TEXT_SIZE);
}

// The state a top-level load starts from.
void ResetForLoad() {
  ScriptState& s = scriptState;
  s.entries.clear();
  s.labels.clear();
  s.fileNames.clear();
  s.loadStopped = 0;
  s.currentEntry = 0;
  s.lastLabel = -1;
  std::memset(s.labelPassed, 0, sizeof s.labelPassed);
  s.nextCommandTime = 0.0f;
  s.scriptTime = 0.0f;
  s.terminate = 0;
  s.slideTarget = 0;
  s.syncs.clear();
  s.command.name[0] = 0;
  s.command.argCount = 0;
  s.runningEntry = -1;
  s.spanNamed = -1;
}

int32_t FileIndexOf(const char* name) {
  ScriptState& s = scriptState;
  for (int32_t i = 0; i < s.fileNames.size(); ++i)
    if (std::strcmp(s.fileNames[i].name, name) == 0) return i;
  ScriptFileName* stored = s.fileNames.push();
  // With the table full the file goes without a name: its entries carry index -1, which error
  // reports print as "?".
  if (!stored) return -1;
  CopyName(stored->name, name, SCRIPT_NAME_SIZE);
  return s.fileNames.size() - 1;
}

int AppendEntry(float value, const char* text) {
  ScriptState& s = scriptState;
  ScriptEntry* e = s.entries.push();
  if (!e) {
    ScriptException("Too many entries!");
    // The flag is shared by the nested loads, so it ends the including files' loops as well as
    // this one.
    s.loadStopped = 1;
    return 0;
  }
  e->value = value;
  CopyName(e->text, text, SCRIPT_TEXT_SIZE);
  e->location = s.parseLocation;
  return 1;
}

// token: the whole label token, length characters. 0 after a syntax error.
int AppendLabel(const char* token, int32_t length) {
  ScriptState& s = scriptState;
  // The length counts both brackets: "[main]" has 6 characters and a name of 4. "[]" passes with
  // an empty name, while "[my label]" fails because the token ends at the space.
  int32_t nameLength = length - 2;
  if (length < 2 || token[length - 1] != ']' || nameLength > SCRIPT_NAME_SIZE - 1) {
    ScriptException("Syntax error in label!");
    return 0;
  }
  if (s.labels.full()) {
    ScriptException("Too many labels!");
    s.loadStopped = 1;
    // The result 0 is kept for syntax errors; here loadStopped ends the loop in GetEntries.
    return 1;
  }
  ScriptLabel l{};
  std::memcpy(l.name, token + 1, nameLength);
  l.name[nameLength] = 0;
  // The label names the entry that will be appended next. One at the very end of the script
  // therefore holds an index equal to the entry count.
  l.entryIndex = s.entries.size();
  if (s.checking && FindLabel(l.name) >= 0)
    ScriptExceptionf("Label '%s' is defined twice: Goto, Slide and SyncMidi go to the first one!", l.name);
  s.labels.push(l);
  return 1;
}

// Copies the command starting at t[start] up to and including its ')'; returns
// the position after it, or -1 after "Command not closed (GetEntries)!".
int32_t ReadCommandText(const char* t, int32_t start, char* text) {
  int32_t n = 0;
  int32_t q = start;
  while (t[q] && t[q] != ')') {
    // The last two places are kept for the ')' and the terminator.
    if (n == SCRIPT_TEXT_SIZE - 2) {
      ScriptException("Command not closed (GetEntries)!");
      return -1;
    }
    text[n++] = t[q++];
  }
  // Text that ends before a ')' is accepted as it stands, without one.
  if (t[q] == ')') text[n++] = t[q++];
  text[n] = 0;
  return q;
}

// The include's file name: after '(' and spaces, up to a space, ',' or ')'.
void IncludeArgument(const char* text, char* name) {
  const char* p = std::strchr(text, '(');
  int32_t n = 0;
  if (p) {
    ++p;
    while (*p == ' ') ++p;
    while (*p && *p != ' ' && *p != ',' && *p != ')' && n < SCRIPT_NAME_SIZE - 1) name[n++] = *p++;
  }
  name[n] = 0;
}

void Include(const char* text) {
  ScriptState& s = scriptState;
  char name[SCRIPT_NAME_SIZE];
  IncludeArgument(text, name);
  s.entries.pop();
  if (s.includeDepth >= SCRIPT_MAX_INCLUDE_DEPTH) {
    ScriptExceptionf("PARSE_ERROR: Script-Macro '%s' nested too deeply (GetEntries)!", name);
    return;
  }
  const int32_t entriesBefore = s.entries.size(), labelsBefore = s.labels.size();
  ++s.includeDepth;
  int loaded = LoadScript(name);  // gives the loader context back as it was
  --s.includeDepth;
  if (!loaded) {
    ScriptExceptionf("PARSE_ERROR: Script-Macro '%s' not found (GetEntries)!", name);
    // The message says "not found" already: what is added is a name too long or a name close by.
    if (std::strlen(name) > static_cast<size_t>(FILE_NAME_MAX))
      ReportFileFault(name, FileOpenFailure(name));
    else
      SuggestName(name, EachFileName);
  }
  // The show takes an empty file without a word; an author has most likely named the wrong one.
  if (loaded && s.checking && s.entries.size() == entriesBefore && s.labels.size() == labelsBefore)
    ScriptExceptionf("Script-Macro '%s' is empty: it adds no entry to the script!", name);
}

void SetParseLocation(int32_t at, const char* token) {
  ScriptState& s = scriptState;
  s.parseLocation = SourceLocation{s.textFile, ScriptLineAt(*s.textLines, at)};
  CopyName(s.parseToken, token, SCRIPT_TEXT_SIZE);
}

}  // namespace

void GetEntries() {
  ScriptState& s = scriptState;
  const char* t = s.text;
  int32_t p = 0;
  while (!s.loadStopped) {
    while (t[p] == ' ') ++p;
    if (!t[p]) return;
    int32_t start = p;
    while (t[p] && t[p] != ' ') ++p;
    int32_t length = p - start;
    char token[SCRIPT_TEXT_SIZE];  // longer tokens are classified by their start
    int32_t kept = length < SCRIPT_TEXT_SIZE - 1 ? length : SCRIPT_TEXT_SIZE - 1;
    std::memcpy(token, t + start, kept);
    token[kept] = 0;
    SetParseLocation(start, token);

    float value;
    if (int32_t numberLength = ParseDecimalPrefix(token, &value); numberLength > 0) {
      // "1Goto(x)" is a time stamp whose command the show never sees.
      if (s.checking && std::strchr(token + numberLength, '('))
        ScriptExceptionf("Time stamp '%s': the show ignores the command glued to its number!", token);
      AppendEntry(value, "");
      continue;
    }
    if (token[0] == '[') {
      if (!AppendLabel(t + start, length)) return;
      continue;
    }
    char text[SCRIPT_TEXT_SIZE];
    p = ReadCommandText(t, start, text);
    if (p < 0) return;
    SetParseLocation(start, text);
    if (!AppendEntry(0.0f, text)) return;
    ScriptEntry& entry = s.entries.back();
    entry.closeLine = ScriptLineAt(*s.textLines, p > start ? p - 1 : start);
    const void* open = std::memchr(t + start, '(', p - start);
    entry.openLine = open ? ScriptLineAt(*s.textLines, static_cast<const char*>(open) - t) : 0;
    char name[SCRIPT_NAME_SIZE];
    CommandNameOf(text, name);
    if (std::strcmp(name, "Include") == 0) Include(text);
  }
}

int LoadScript(const char* fileName) {
  ScriptState& s = scriptState;
  if (s.includeDepth == 0) ResetForLoad();
  FileHandle* file = FileOpen(fileName, "rb");
  if (!file) return 0;
  FileSeek(file, 0, 2);
  int32_t size = FileTell(file);
  FileSeek(file, 0, 0);
  if (size < 0) size = 0;

  // The text is cleaned where it is read: size + 2 bytes, as the show has always
  // taken; where each line starts is kept per line, for the entries' locations.
  auto* text = size <= INT32_MAX - 2 ? static_cast<unsigned char*>(pmalloc(size + 2)) : nullptr;
  int32_t got = text ? FileRead(text, 1, size, file) : 0;
  if (got < 0) got = 0;
  const int32_t lineCount = text ? CountScriptLines(text, got) : 0;
  auto* starts =
      text && lineCount <= (INT32_MAX - 4) / 4 ? static_cast<int32_t*>(pmalloc(4 * lineCount)) : nullptr;
  if (!starts) {
    if (text) pfree(text);
    ScriptException("Out of mem (LoadScript)!");
    FileClose(file);
    return 0;
  }
  ScriptLines lines{starts, 0};
  int32_t unclosedLine = 0;
  CleanScriptText(text, got, &lines, &unclosedLine);
  char* cleaned = reinterpret_cast<char*>(text);

  LoaderContext outer = SaveContext();
  s.text = cleaned;
  s.textLines = &lines;
  s.textFile = FileIndexOf(fileName);
  s.parsing = 1;
  if (s.checking && unclosedLine > 0) {
    s.parseLocation = SourceLocation{s.textFile, unclosedLine};
    CopyName(s.parseToken, "/*", SCRIPT_TEXT_SIZE);
    ScriptException("Comment not closed: the show ignores the rest of the file!");
  }
  GetEntries();
  RestoreContext(outer);

  pfree(starts);
  pfree(text);
  FileClose(file);
  return 1;
}
