// The browser starts no programs.
#include "platform/child_process.h"

int ChildStart(ChildProcess* child, const char* const*) {
  *child = ChildProcess{};
  return 0;
}
int ChildPoll(ChildProcess*) { return 0; }
void ChildKill(ChildProcess*) {}
