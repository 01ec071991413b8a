#pragma once
// The check-mode tests of the script engine's own table entries.

struct CommandArguments;
void CheckGotoLabel(const CommandArguments& args);
void CheckSlideLabel(const CommandArguments& args);
void CheckSyncLabel(const CommandArguments& args);
void CheckFileArgument(const CommandArguments& args);  // the first argument names a file
