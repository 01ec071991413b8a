#pragma once
#include <cstdint>

// Bytes of stack left below the caller's frame on this thread (0 when unknown).
int64_t FreeStackBytes();
