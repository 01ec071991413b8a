// Poller thread, sleeps and the stack measure on Linux.

#include "platform/thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <system_error>
#include <thread>

namespace {

struct PollerState {
  std::thread thread;
};

PollerState poller;

void RaiseThreadPriority() {
  // On Linux a thread's nice value is its own; lowering it needs a privilege
  // that an ordinary user lacks, so a refusal is expected and harmless.
  auto tid = id_t(syscall(SYS_gettid));
  int current = getpriority(PRIO_PROCESS, tid);
  (void)setpriority(PRIO_PROCESS, tid, current - 1);
}

void PollerLoop(PlatformPollFn poll, int periodMs) {
  RaiseThreadPriority();
  while (poll()) std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
}

}  // namespace

bool PlatformStartPoller(PlatformPollFn poll, int periodMs) {
  if (poller.thread.joinable()) return false;
  try {
    poller.thread = std::thread(PollerLoop, poll, periodMs);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void PlatformJoinPoller() {
  if (!poller.thread.joinable()) return;
  if (poller.thread.get_id() == std::this_thread::get_id()) {
    poller.thread.detach();
    return;
  }
  poller.thread.join();
}

bool PlatformPollerRunning() { return poller.thread.joinable(); }

void PlatformSleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool PlatformHasThreads() { return true; }

int32_t PlatformProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  int32_t cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
  if (cores <= 0) cores = static_cast<int32_t>(std::thread::hardware_concurrency());
  return cores > 0 ? cores : 1;
}

int64_t PlatformFreeStackBytes() {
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
