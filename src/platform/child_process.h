#pragma once
// A child program run beside the show, its standard output and error read
// back without waiting (--watch checks each save with `velmora --check` in a
// child, so the running show is untouched by the check).

#include <sys/types.h>

#include <string>

struct ChildProcess {
  pid_t pid = -1;
  int outputFd = -1;   // the read end of its standard output and error
  std::string output;  // what it wrote so far
  int status = -1;     // its exit status once it ended; -1 when it did not exit normally
};

// Starts the program at argv[0] (a path, not looked up) in the current folder.
// 1, or 0 when it could not be started.
int ChildStart(ChildProcess* child, const char* const* argv);

// Takes what the child wrote; 1 while it runs, 0 once it has ended (status set).
int ChildPoll(ChildProcess* child);

// Ends a child still running and waits for it.
void ChildKill(ChildProcess* child);
