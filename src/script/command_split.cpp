/*
 * Splits a command text into its first word, taken as the name, and the arguments between the
 * first '(' and the next ')', parted by commas or spaces.
 */
#include <cstring>

#include "script/command.h"

namespace {

bool EndsArgument(char c) { return c == 0 || c == ',' || c == ')' || c == ' '; }

}  // namespace

void CommandNameOf(const char* text, char* name) {
  while (*text == ' ') ++text;
  int32_t n = 0;
  while (text[n] && text[n] != ' ' && text[n] != '(' && n < SCRIPT_NAME_SIZE - 1) {
    name[n] = text[n];
    ++n;
  }
  name[n] = 0;
}

int CommandHasOwnParenthesis(const char* text) {
  while (*text == ' ') ++text;
  while (*text && *text != ' ' && *text != '(') ++text;
  while (*text == ' ') ++text;
  return *text == '(';
}

int SplitCommand(const char* text, ScriptCommand* command) {
  CommandNameOf(text, command->name);
  command->argCount = 0;
  const char* p = std::strchr(text, '(');
  if (!p) return 0;
  ++p;
  for (;;) {
    while (*p == ' ') ++p;
    // The text ended before a ')', so it is malformed.
    if (!*p) return 0;
    const char* start = p;
    while (!EndsArgument(*p)) ++p;
    int32_t length = static_cast<int32_t>(p - start);
    // Empty arguments are dropped, so "F(a,,b)" has two, and those past COMMAND_MAX_ARGS are
    // skipped without an error.
    if (length > 0 && command->argCount < COMMAND_MAX_ARGS) {
      int32_t kept = length < SCRIPT_NAME_SIZE - 1 ? length : SCRIPT_NAME_SIZE - 1;
      char* slot = command->args[command->argCount++];
      std::memcpy(slot, start, kept);
      slot[kept] = 0;
    }
    if (*p == ')') return 1;
    if (*p) ++p;
  }
}
