#pragma once
// The script-level error report: "** SCRIPT EXCEPTION **" through FatalExit,
// setting terminate. It also names on standard error the script file and line
// of the command that failed. In check mode it records a problem instead.

#include <cstdarg>

void ScriptException(const char* message);
void ScriptExceptionf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ScriptExceptionv(const char* format, va_list args);

#include "core/problem.h"

// Beside a loader's own message: a line on standard error naming the file
// and what is wrong with it ("velmora: FILE: REASON").
void ReportFileFault(const char* file, const char* reason);
// A sink that reports each problem so; the name must outlive its use.
ProblemSink FileFaultSink(const char* file);

// A line on standard error after a report, saying what to write: "FILE:LINE:
// TEXT" at the current place of the script, else "velmora: TEXT". Bytes that
// do not print are escaped as in the report.
void ScriptHint(const char* format, ...) __attribute__((format(printf, 1, 2)));
