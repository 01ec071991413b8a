/*
 * Detects MMX and prepares the blend table, leaving both in cpuState; CheckProcessor has to run
 * before that state means anything.
 */
#include "core/cpu.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

CpuState cpuState;

void CpuStateReset() { cpuState = CpuState{}; }

namespace {

// __get_cpuid checks first that the CPUID instruction exists and reports function 1.
bool ProcessorHasMmx() {
#if defined(__i386__) || defined(__x86_64__)
  constexpr unsigned MMX_FEATURE_BIT = 1u << 23;
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  return (edx & MMX_FEATURE_BIT) != 0;
#else
  return false;
#endif
}

}  // namespace

void CheckProcessor() {
  cpuState.mmxPresent = ProcessorHasMmx() ? 1 : 0;
  // Without MMX the table is left as it was; otherwise entry 5, for example, becomes eight bytes
  // of 5.
  if (!cpuState.mmxPresent) return;
  for (int i = 0; i < 256; i++)
    for (int b = 0; b < 8; b++) cpuState.byteRepeatTable[i][b] = static_cast<uint8_t>(i);
}
