#pragma once
// The authors' check mode: loads a script as the show would, runs no time, and
// prints one line per problem ("file:line: message") to standard output.

// The process exit status: 1 when any problem was found, else 0.
int CheckScript(const char* file);

// For command checks: reports one problem at the command being checked.
void CheckProblem(const char* format, ...) __attribute__((format(printf, 1, 2)));

// 1 when name opens as a plain file or an archive member.
int ScriptFileExists(const char* name);
