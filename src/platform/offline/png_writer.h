#pragma once
// Writes 32-bit pictures (0x00RRGGBB, top row first) as 8-bit RGB PNG files.

#include <cstdint>

// pitch in bytes between rows. 1 on success, 0 when the file cannot be written.
int WritePng(const char* path, const void* pixels, int32_t width, int32_t height, int32_t pitch);
