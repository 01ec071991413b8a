#pragma once
// Standard error's progress line, rewritten in place ("\r...") while a run
// without a viewer goes on. A message printed meanwhile must start on a line of
// its own, not after the progress text: its printer calls ConsoleEndLine first.

#include <atomic>
#include <cstdint>

struct ConsoleState {
  std::atomic<int32_t> progressOpen{0};  // the cursor stands at the end of the progress line
};

extern ConsoleState console;

// Writes "\r" and the text to standard error and flushes it; the line stays open.
void ConsoleProgress(const char* text);

// Ends an open progress line with a newline (nothing when none is open).
void ConsoleEndLine();

// A report that stands alone on standard output (the bench's, the timeline's):
// while the show runs its own lines go to standard error. Returns the report's
// stream (-1 when it could not be kept: everything stays on standard output).
int ConsoleHoldStdout();
// Flushes and gives the report's stream back as standard output; `held` becomes -1.
void ConsoleGiveBackStdout(int& held);
