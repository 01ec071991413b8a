#pragma once
// The WAV file the offline device writes: 16-bit PCM, little-endian, written
// field by field. The header's sizes are patched when the file is finished.

#include <cstdint>
#include <cstdio>

// Creates the file (under its temporary name, see whole_file.h) with a header
// for 0 data bytes; null on failure.
std::FILE* WavCreate(const char* path, int32_t rate, int32_t channels);
// Appends interleaved 16-bit values; 0 on success.
int WavAppend(std::FILE* file, const int16_t* values, int32_t count);
// Writes the final sizes into the header, closes the file and gives it its
// name; 0 on success. Unless ok (every append succeeded), or when finishing
// fails, the file is removed instead.
int WavFinish(const char* path, std::FILE* file, int64_t dataBytes, bool ok);
