#pragma once
// --bench: the show headless on the offline clock, one frame drawn for every
// step as fast as the machine allows, nothing written; then a report of the
// frame rates per second of show time, the StackHeap high-water mark and the
// peak memory, as text or (--json) as one JSON object on standard output.
// While it runs the show's own lines go to standard error, so the report
// stands alone on standard output.

#include <cstdint>

// Before start-up: the report's stream is kept, standard output goes to standard
// error. With a plot file the labels passed and the StackHeap in use are kept too.
void BenchBegin(int32_t json, const char* plot = nullptr);
// Right before the main loop.
void BenchStartClock();
// The main loop's afterFrame in bench mode (it also applies --seconds).
void BenchAfterFrame(int64_t stepsRun);
// After the shutdown: writes the report (when the show ran) and gives standard
// output back; then the plot. 1, or 0 when the plot could not be written.
int BenchReport(int32_t exitStatus);
