#pragma once
// --soak-log: for long unattended runs of a show that loops, one line of
// figures each time the timeline jumps back (a loop of the show): resident
// memory, the StackHeap's table, and the music clock beside the picture.

#include <cstdint>

// 1, or 0 after its message when the file cannot be written.
int SoakLogOpen(const char* path);

// The main loop's afterFrame with the log: the run limits' checks, then the figures.
void SoakLogAfterFrame(int64_t stepsRun);

// The last line (the figures at the end) and the file closed; a write error is reported.
void SoakLogClose();
