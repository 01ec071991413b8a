#pragma once
// The processor check: whether the MMX instructions exist, and the table the
// two-pixels-at-a-time blends use (entry i holds eight bytes of value i).

#include <cstdint>

struct CpuState {
  int32_t mmxPresent = 0;
  alignas(8) uint8_t byteRepeatTable[256][8]{};
};

extern CpuState cpuState;

void CpuStateReset();

// Sets mmxPresent (CPUID function 1, feature bit 23) and, when it is 1, fills byteRepeatTable.
void CheckProcessor();
