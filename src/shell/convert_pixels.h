#pragma once
// Conversion of finished 32-bit frames (0x00RRGGBB) into the display's pixels.

#include <cstdint>

// Display depths: 32 (same layout), 16 (5-6-5 with bit 5 always 0), 15 (5-5-5).
void ConvertPixelsTo(int32_t bpp, void* destination, const uint32_t* source, int32_t n);

// At the current depth (the display's conversion parameters).
void ConvertPixels(void* destination, const uint32_t* source, int32_t n);

// 32-bit pixels copied with stores that bypass the cache where the processor
// has them: for memory the next reader is another thread (capture's frames),
// so the copy neither reads the cold lines first nor evicts the drawing's.
void StreamPixels32(void* destination, const uint32_t* source, int32_t n);

// Bytes per row a surface of this width and depth needs without padding.
int32_t ExpectedPitch(int32_t width, int32_t bpp);
