#pragma once
// The image readers as the texture table uses them: each returns a StackHeap
// block owned by the caller and its size, or null when nothing could be read.

#include <cstdint>

uint32_t* ReadColourBmp(const char* fileName, int32_t* width, int32_t* height);
uint32_t* ReadColourJpeg(const char* fileName, int32_t* width, int32_t* height);
// An 8-bit BMP gives one byte per texel, any other BMP 32-bit texels.
uint32_t* ReadMapBmp(const char* fileName, int32_t* width, int32_t* height);
uint32_t* ReadColourBmpScaled(const char* fileName, int32_t width, int32_t height);
unsigned char* ReadMapBmpScaled(const char* fileName, int32_t width, int32_t height);
