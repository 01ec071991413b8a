#pragma once
// Loading and releasing the instrument bank (main thread).

#include <cstdint>

#include "sound/ins_format.h"

// 1 loaded, 0 failed; after a failed sample upload midiState.uploadFailed is 1.
// Envelopes are built for the ticksPerSecond current at loading.
int LoadInsBank(const char* file);
// 1 when the file opens and its header is a bank's (id and instrument count), without loading it.
int InsBankHeaderValid(const char* file);

// Releases the instruments from the last to the first, so the blocks go back
// to the StackHeap in the reverse order of their allocation. Voices still
// sounding from the bank are stopped first.
void FreeIns();

// Envelope entries for one instrument at ticksPerSecond: volume offsets,
// 0 at level 1.0 and -64 at level 0.0. Returns the entry count (trunc(tps x T4));
// writes at most `capacity` entries. Null `entries` only counts.
int32_t BuildEnvelope(const InsRecord& record, int32_t ticksPerSecond, int32_t* entries, int32_t capacity);
