/*
 * Turns the command held in scriptState.command into a call of the function that carries it out.
 * ExecuteCommand finds the name in the command table through ResolveCommand, picks the handler and
 * passes it the arguments built by PrepareArguments. Modules install their handlers and checks
 * beforehand, in arrays of scriptState.hooks that use the same index as the table. A command that
 * cannot be resolved is reported as a script exception, followed by a hint on what to write.
 */
#include <cstring>

#include "script/command.h"
#include "script/exception.h"
#include "script/number.h"
#include "script/suggest.h"

int RegisterCommandHandler(const char* name, CommandHandler handler) {
  int32_t i = FindCommand(name);
  // A builtin entry keeps its own function: ExecuteCommand prefers builtin, so a handler stored
  // here would not be called.
  if (i < 0 || CommandTable()[i].builtin) return 0;
  scriptState.hooks.handlers[i] = handler;
  return 1;
}

int RegisterCommandCheck(const char* name, CommandCheck check) {
  int32_t i = FindCommand(name);
  if (i < 0) return 0;
  scriptState.hooks.checks[i] = check;
  return 1;
}

int ArgumentCountValid(const CommandDef& def, int32_t count) {
  switch (def.rule) {
    case ARGS_EXACTLY:
      return count == def.argCount;
    case ARGS_AT_LEAST:
      return count >= def.argCount;
    default:
      return 1;
  }
}

void PrepareArguments(const ScriptCommand& command, const CommandDef& def, CommandArguments* args) {
  args->count = command.argCount;
  for (int32_t i = 0; i < COMMAND_MAX_ARGS; ++i) {
    args->text[i] = command.args[i];
    // Bit i of numberMask marks argument i as a number: mask 5 (binary 101) converts arguments 0
    // and 2. A place past argCount gives 0.0, and the i < 32 test keeps the shift within 32 bits.
    bool number = i < 32 && (def.numberMask >> i) & 1u;
    args->number[i] = number && i < command.argCount ? ReadNumber(command.args[i]) : 0.0f;
  }
}

namespace {

const char COMMENT_HINT[] = "'#' begins no comment in a script: write // to the line's end, or /* ... */";

// An argument "NAME(..." where NAME is a command: the ')' before it is most
// likely missing, the show reading the next command as arguments. Only where
// the entry's '(' is closed on its own line (else that is named instead).
int HintMissingClose(const ScriptCommand& command) {
  const ScriptState& s = scriptState;
  if (s.entries.contains(s.runningEntry) &&
      s.entries[s.runningEntry].closeLine > s.entries[s.runningEntry].openLine)
    return 0;
  for (int32_t a = 0; a < command.argCount; ++a) {
    const char* open = std::strchr(command.args[a], '(');
    // An argument that starts with '(' has no name in front of it to look up.
    if (!open || open == command.args[a]) continue;
    char name[SCRIPT_NAME_SIZE];
    CommandNameOf(command.args[a], name);
    if (FindCommand(name) < 0) continue;
    if (a == 0)
      ScriptHint("')' missing after '%s('? the show reads '%s' as an argument of it", command.name,
                 command.args[a]);
    else
      ScriptHint("')' missing after '%s'? the show reads '%s' as an argument of %s", command.args[a - 1],
                 command.args[a], command.name);
    return 1;
  }
  return 0;
}

}  // namespace

void HintUnreadableEntry(const char* text) {
  // GetEntries stores a number as an entry with empty text, so empty text here stands for a time
  // stamp.
  if (!text[0])
    ScriptHint("a time stamp 0 is refused: commands without a time stamp run at once");
  else if (text[0] == '#')
    ScriptHint("%s", COMMENT_HINT);
}

int32_t ResolveCommand(const ScriptCommand& command) {
  int32_t i = FindCommand(command.name);
  if (i < 0) {
    ScriptExceptionf("Unknown command '%s'!", command.name);
    if (command.name[0] == '#')
      ScriptHint("%s", COMMENT_HINT);
    else
      SuggestName(command.name, EachCommandName);
    return -1;
  }
  const CommandDef& def = CommandTable()[i];
  if (!ArgumentCountValid(def, command.argCount)) {
    ScriptException(def.wrongCountText);
    // The form is shown when no missing ')' was found, so the author gets one of the two hints,
    // not both.
    if (!HintMissingClose(command)) ScriptHint("the form is %s", def.form);
    return -1;
  }
  return i;
}

void ExecuteCommand() {
  const ScriptCommand& command = scriptState.command;
  if (!command.name[0]) return;
  int32_t i = ResolveCommand(command);
  if (i < 0) return;
  const CommandDef& def = CommandTable()[i];
  CommandHandler handler = def.builtin ? def.builtin : scriptState.hooks.handlers[i];
  // Null when the table lists the command but no handler was registered for it.
  if (!handler) {
    ScriptExceptionf("Command '%s' is not available in this build!", def.name);
    return;
  }
  CommandArguments args;
  PrepareArguments(command, def, &args);
  handler(args);
}
