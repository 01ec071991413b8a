#pragma once
// Image readers for BMP and JPEG files, read through the file layer (disk
// files or "data.vm" members). Every result is one StackHeap block owned by
// the caller (pfree), rows from top to bottom, no padding between rows:
//   colour image: width x height 32-bit pixels, blue in byte 0, green in
//                 byte 1, red in byte 2, byte 3 zero;
//   map image:    width x height bytes.
// A missing, truncated or malformed file gives null and no message; the
// caller reports with its own text.

#include <cstdint>

// 24-bit BMPs (also 8-bit through their palette, and 32-bit).
uint32_t* ReadBmp(const char* name, int32_t* width, int32_t* height);

// ReadBmp resampled to exactly width x height (nearest source pixel).
uint32_t* ReadBmpScaled(const char* name, int32_t width, int32_t height);

// 8-bit BMPs: the stored palette index of each pixel. A BMP of another depth
// gives the grey value of each pixel of ReadBmp instead.
unsigned char* ReadBmp8(const char* name, int32_t* width, int32_t* height);

// ReadBmp8 resampled to exactly width x height.
unsigned char* ReadBmp8Scaled(const char* name, int32_t width, int32_t height);

// ReadBmp8 without looking at the bits-per-pixel field: the pixel data are
// taken as one byte per pixel whatever the file says.
unsigned char* ReadBmp8Unchecked(const char* name, int32_t* width, int32_t* height);

// Baseline and progressive JPEGs; greyscale ones give grey pixels.
uint32_t* ReadJpeg(const char* name, int32_t* width, int32_t* height);

// Nearest-pixel resampling as the scaled readers do it: single-precision
// steps source/wanted accumulated by addition, positions truncated. Returns a
// new block; the source stays the caller's.
uint32_t* ResampleImage(const uint32_t* source, int32_t width, int32_t height, int32_t newWidth, int32_t newHeight);
unsigned char* ResampleMap(const unsigned char* source, int32_t width, int32_t height, int32_t newWidth,
                           int32_t newHeight);

// The grey value (0..255) of a colour pixel.
unsigned char GreyOfPixel(uint32_t pixel);

// True when a width x height image of bytesPerPixel fits a StackHeap block.
bool ImageSizeFits(int64_t width, int64_t height, int64_t bytesPerPixel);
