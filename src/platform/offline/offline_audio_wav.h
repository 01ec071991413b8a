#pragma once
// The WAV file the offline device writes: 16-bit PCM, little-endian, written
// field by field. The header's sizes are patched when the file is finished.

#include <cstdint>
#include <cstdio>

// Creates the file with a header for 0 data bytes; null on failure.
std::FILE* WavCreate(const char* path, int32_t rate, int32_t channels);
// Appends interleaved 16-bit values; 0 on success.
int WavAppend(std::FILE* file, const int16_t* values, int32_t count);
// Writes the final sizes into the header and closes the file; 0 on success.
int WavFinish(std::FILE* file, int64_t dataBytes);
