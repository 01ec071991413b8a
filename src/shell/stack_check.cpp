#include "shell/stack_check.h"

#include <pthread.h>

int64_t FreeStackBytes() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  void* lowest = nullptr;
  size_t size = 0;
  int result = pthread_attr_getstack(&attr, &lowest, &size);
  pthread_attr_destroy(&attr);
  if (result != 0) return 0;
  volatile char here = 0;
  // The stack grows down: what is left lies between its lowest address and here.
  return reinterpret_cast<intptr_t>(&here) - reinterpret_cast<intptr_t>(lowest);
}
