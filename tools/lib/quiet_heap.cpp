/*
 * Starts the heap while descriptor 1 points at /dev/null, then restores it.
 */
#include "lib/quiet_heap.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "core/stackheap.h"

void QuietHeapInit() {
  std::fflush(stdout);
  const int saved = dup(1);
  const int null = open("/dev/null", O_WRONLY);
  if (saved >= 0 && null >= 0) dup2(null, 1);
  StackHeapInit(STACK_HEAP_SIZE);
  // Buffered text has to leave before the descriptor is restored, or it would still appear.
  std::fflush(stdout);
  if (saved >= 0) {
    dup2(saved, 1);
    close(saved);
  }
  if (null >= 0) close(null);
}
