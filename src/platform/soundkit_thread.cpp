// Thread priority for the player thread.

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/soundkit.h"

void SoundKitRaiseThreadPriority() {
  // On Linux a thread's nice value is its own; lowering it needs a privilege
  // that an ordinary user lacks, so a refusal is expected and harmless.
  auto tid = id_t(syscall(SYS_gettid));
  int current = getpriority(PRIO_PROCESS, tid);
  (void)setpriority(PRIO_PROCESS, tid, current - 1);
}
