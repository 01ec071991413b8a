// The authors' check mode.

#include "script/check.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/escape.h"
#include "core/file.h"
#include "core/fixmath.h"
#include "core/stackheap.h"
#include "script/check_flow.h"
#include "script/check_rules.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/script.h"
#include "script/suggest.h"
#include "script/timeline.h"

namespace {

// A command name followed by anything but its '(': the show takes everything
// up to the next ')' as this one command. 1 when reported (no '(' at all:
// nothing else can be said of the entry).
int ReportMissingParentheses(const char* text) {
  char name[SCRIPT_NAME_SIZE];
  CommandNameOf(text, name);
  if (!name[0] || CommandHasOwnParenthesis(text)) return 0;
  if (!std::strchr(text, '(')) {
    CheckProblem("Error GetCommand in RunTo! (command '%s' has no parentheses: write %s())", name, name);
  } else {
    // The count and names the show would then see are those of another command: one report.
    CheckProblem("Command '%s' has no parentheses of its own: the show reads '%s' as one '%s' command!", name,
                 text, name);
  }
  if (int32_t i = FindCommand(name); i >= 0) ScriptHint("the form is %s", CommandTable()[i].form);
  return 1;
}

void ReportNoTerminate(const char* file) {
  const ScriptState& s = scriptState;
  for (int32_t i = 0; i < s.entries.size(); ++i) {
    char name[SCRIPT_NAME_SIZE];
    CommandNameOf(s.entries[i].text, name);
    if (s.entries[i].value == 0.0f && std::strcmp(name, "Terminate") == 0) return;
  }
  std::printf(
      "%s: no Terminate(): after its last entry the show keeps drawing until Escape or the close box!\n",
      file);
  ++scriptState.problemCount;
}

void ReportArchiveProblem(void*, const char* text) { CheckProblem("%s: %s", ARCHIVE_FILE_NAME, text); }

void ReportFileProblem(void* context, const char* text) {
  const CheckedFile& checked = *static_cast<const CheckedFile*>(context);
  CheckProblem("%s: '%s' %s", checked.command, checked.file, text);
}

// What the dispatcher would say about entry i, without running it.
void CheckEntry(int32_t i) {
  ScriptState& s = scriptState;
  ScriptCommand& command = s.command;
  const char* text = s.entries[i].text;
  if (text[0] != '#' && ReportMissingParentheses(text)) return;
  if (!SplitCommand(text, &command)) {
    ScriptException("Error GetCommand in RunTo!");
    HintUnreadableEntry(text);
    return;
  }
  if (!command.name[0]) return;
  int32_t index = ResolveCommand(command);
  if (index < 0) return;
  const CommandDef& def = CommandTable()[index];
  CommandArguments args;
  if (!def.builtin && !s.hooks.handlers[index]) {
    ScriptExceptionf("Command '%s' is not available in this build!", def.name);
    return;
  }
  PrepareArguments(command, def, &args);
  if (def.builtinCheck) def.builtinCheck(args);
  if (s.hooks.checks[index]) s.hooks.checks[index](args);
}

// Where the timeline goes after entry k within the same fixed step: the Goto
// target or the next entry; -1 where it waits or stops (a time stamp, Terminate,
// an entry it cannot run).
int32_t NextWithoutWaiting(int32_t k) {
  const ScriptState& s = scriptState;
  if (s.entries[k].value != 0.0f) return -1;
  ScriptCommand command;
  if (!SplitCommand(s.entries[k].text, &command) || !command.name[0]) return -1;
  if (FindCommand(command.name) < 0 || std::strcmp(command.name, "Terminate") == 0) return -1;
  if (std::strcmp(command.name, "Goto") != 0) return k + 1;
  int32_t label = command.argCount == 1 ? FindLabel(command.args[0]) : -1;
  return label < 0 ? -1 : s.labels[label].entryIndex;
}

// 1 when the Goto at entry i comes back to itself without waiting: RunTo would never return.
int LoopsWithoutWaiting(int32_t i) {
  int32_t k = i;
  for (int32_t n = 0; n <= scriptState.entries.size(); ++n) {
    k = NextWithoutWaiting(k);
    if (!scriptState.entries.contains(k)) return 0;
    if (k == i) return 1;
  }
  return 0;
}

}  // namespace

void CheckProblem(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ScriptExceptionv(format, args);
  va_end(args);
}

ProblemSink CheckFileSink(const CheckedFile* checked) {
  return ProblemSink{ReportFileProblem, const_cast<CheckedFile*>(checked)};
}

int ScriptFileExists(const char* name) {
  FileHandle* file = FileOpen(name, "rb");
  if (!file) return 0;
  FileClose(file);
  return 1;
}

void CheckGotoLabel(const CommandArguments& args) {
  if (FindLabel(args.text[0]) < 0) {
    CheckProblem("Goto: Label '%s' not found!", args.text[0]);
    SuggestName(args.text[0], EachLabelName);
  } else if (LoopsWithoutWaiting(scriptState.runningEntry))
    CheckProblem("Goto: Label '%s' loops back without a time stamp (the show would hang)!", args.text[0]);
}

void CheckSlideLabel(const CommandArguments& args) {
  const ScriptState& s = scriptState;
  const char* name = args.text[0];
  int32_t label = FindLabel(name);
  if (label < 0) {
    CheckProblem("Slide: Label '%s' not found!", name);
    SuggestName(name, EachLabelName);
  } else if (s.labels[label].entryIndex <= s.runningEntry + 1)
    CheckProblem("Slide: [%s] located before Jump(%s)!", name, name);
}

void CheckSyncLabel(const CommandArguments& args) {
  // The song's controller 13 carries markers 1 to 127; 0 never triggers a sync.
  const int32_t marker = TruncToInt(args.number[0]);
  if (marker < 1 || marker > 127)
    CheckProblem("SyncMidi: marker %i can never arrive (song markers are 1 to 127)!",
                 static_cast<int>(marker));
  if (FindLabel(args.text[1]) < 0) {
    CheckProblem("SyncMidi: Label '%s' not found!", args.text[1]);
    SuggestName(args.text[1], EachLabelName);
  }
}

void CheckMissingFile(const char* file) {
  if (ScriptFileExists(file)) return;
  if (std::strlen(file) > static_cast<size_t>(FILE_NAME_MAX)) {
    CheckProblem("File '%s': name longer than %i characters, more than the file layer takes!", file,
                 static_cast<int>(FILE_NAME_MAX));
    return;
  }
  CheckProblem("File '%s' not found on disk or in the archive!", file);
  SuggestName(file, EachFileName);
}

void CheckFileArgument(const CommandArguments& args) { CheckMissingFile(args.text[0]); }

int CheckScript(const char* file) {
  ScriptState& s = scriptState;
  if (stackHeap.heapSize < 0) StackHeapInit(STACK_HEAP_SIZE, true);
  ScriptStateReset();
  s.checking = 1;
  CheckArchive(ProblemSink{ReportArchiveProblem, nullptr});
  int loaded = LoadScript(file);
  if (!loaded) {
    std::printf("%s: scriptfile not found!\n", Escaped(file).text);
    ++s.problemCount;
  }
  TimelineWalk* walk = loaded ? WalkTimeline() : nullptr;
  for (int32_t i = 0; loaded && i < s.entries.size(); ++i) {
    if (s.entries[i].value != 0.0f) continue;
    s.runningEntry = i;
    CheckEntry(i);
    ReportTimelineAt(walk, i);
  }
  FreeTimelineWalk(walk);
  s.runningEntry = -1;
  if (loaded) ReportNoTerminate(file);
  s.checking = 0;
  return s.problemCount > 0 ? 1 : 0;
}
