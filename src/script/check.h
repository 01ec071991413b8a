#pragma once
// The authors' check mode: loads a script as the show would, runs no time, and
// prints one line per problem ("file:line: message") to standard output.
//
// Each command that loads a file has a check of its own, registered beside its
// handler with RegisterCommandCheck; it reads the file through its layer's
// checker (one function per file kind, taking a ProblemSink: CheckP3dFile,
// CheckSongFile, CheckInsFile, ...) and reports through CheckFileSink, which
// prefixes every problem with the command and the file.

#include "core/problem.h"

// The process exit status: 1 when any problem was found, else 0.
int CheckScript(const char* file);

// For command checks: reports one problem at the command being checked.
void CheckProblem(const char* format, ...) __attribute__((format(printf, 1, 2)));

// 1 when name opens as a plain file or an archive member.
int ScriptFileExists(const char* name);
// Reports a file that does not open (missing, or a name too long) at the command being checked.
void CheckMissingFile(const char* file);

// A sink reporting each problem at the command being checked as
// "<command>: '<file>' <problem>". The record must outlive the sink's use.
struct CheckedFile {
  const char* command;
  const char* file;
};
ProblemSink CheckFileSink(const CheckedFile* checked);
