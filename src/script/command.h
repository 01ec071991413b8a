#pragma once
// The script commands: splitting a command text, the fixed table of the 45
// commands with their argument rules, and the dispatcher. Modules that build
// commands (resources, music, effects) plug their handlers in at start-up with
// RegisterCommandHandler; a command without a handler raises a script exception.

#include <cstdint>

#include "script/script_state.h"

// What a handler receives: the argument texts (the commandArgs slots) and,
// for the arguments the table marks as numbers, their ReadNumber values.
struct CommandArguments {
  int32_t count;                       // commandArgCount (for effects: the effect name too)
  const char* text[COMMAND_MAX_ARGS];  // text[i] = commandArgs[i]
  float number[COMMAND_MAX_ARGS];      // number arguments; 0 for the others
};

enum ArgumentRule : int32_t {
  ARGS_ANY = 0,       // any count, ignored
  ARGS_EXACTLY = 1,   // exactly argCount
  ARGS_AT_LEAST = 2,  // at least argCount
};

struct CommandDef {
  const char* name;
  ArgumentRule rule;
  int32_t argCount;
  uint32_t numberMask;         // bit i: argument i is a number
  const char* wrongCountText;  // null when any count is accepted
  const char* form;            // how it is written, for the hint after a wrong count
  CommandHandler builtin;      // handlers of this module; null: plugged in by another module
  CommandCheck builtinCheck;   // check-mode test of this module; may be null
};

// The table in comparison order.
const CommandDef* CommandTable();
// Index of the command named exactly name (case-sensitive), or -1.
int32_t FindCommand(const char* name);

// Installs the handler of a command built elsewhere. 1, or 0 when no such
// command exists or the command is one of the script engine's own.
int RegisterCommandHandler(const char* name, CommandHandler handler);
// Installs an extra check-mode test of a command (for example effect files). 1, or 0.
int RegisterCommandCheck(const char* name, CommandCheck check);

// The command name of a command text: its first word, cut at '(' (63 characters at most).
void CommandNameOf(const char* text, char* name);
// 1 when the text's name is followed (after spaces) by its own '('.
int CommandHasOwnParenthesis(const char* text);
// Beside "Error GetCommand in RunTo!": what an entry the show cannot read was
// most likely meant to be (a time stamp 0, a '#' comment); nothing otherwise.
void HintUnreadableEntry(const char* text);
// Splits a command entry's text into name and arguments; 1, or 0 when malformed.
int SplitCommand(const char* text, ScriptCommand* command);
// Fills args from a split command, converting the arguments def marks as numbers.
void PrepareArguments(const ScriptCommand& command, const CommandDef& def, CommandArguments* args);
// 1 when the argument count meets the command's rule.
int ArgumentCountValid(const CommandDef& def, int32_t count);

// Looks a split command up and checks its argument count: the table index, or -1
// after the script exception ("Unknown command '%s'!" or the wrong-count text).
int32_t ResolveCommand(const ScriptCommand& command);
// Runs scriptState.command: look up, check the count, call the handler.
void ExecuteCommand();
