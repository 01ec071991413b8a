#pragma once
// Image readers for BMP and JPEG files, read through the file layer (disk
// files or "data.vm" members). Every result is one StackHeap block owned by
// the caller (pfree), rows from top to bottom, no padding between rows:
//   colour image: width x height 32-bit pixels, blue in byte 0, green in
//                 byte 1, red in byte 2, byte 3 zero;
//   map image:    width x height bytes.
// A missing, truncated or malformed file gives null and no message; the
// caller reports with its own text, and may add ImageProblem() to it.

#include <cstdint>

// 24-bit BMPs (also 8-bit through their palette, RLE8-compressed or not, and
// 32-bit, plain or with BI_BITFIELDS channel masks).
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

// Baseline and progressive JPEGs; greyscale ones give grey pixels. A JPEG on
// which libjpeg only warns (a premature end, extraneous bytes, damaged scan
// data) gives the image as the library decodes it; ImageProblem() then holds
// the first warning.
uint32_t* ReadJpeg(const char* name, int32_t* width, int32_t* height);

// Nearest-pixel resampling as the scaled readers do it: single-precision
// steps source/wanted accumulated by addition, positions truncated. Returns a
// new block; the source stays the caller's.
uint32_t* ResampleImage(const uint32_t* source, int32_t width, int32_t height, int32_t newWidth,
                        int32_t newHeight);
unsigned char* ResampleMap(const unsigned char* source, int32_t width, int32_t height, int32_t newWidth,
                           int32_t newHeight);

// The grey value (0..255) of a colour pixel.
unsigned char GreyOfPixel(uint32_t pixel);

// True when a width x height image of bytesPerPixel fits a StackHeap block
// (computed without overflow for any 32-bit sides).
bool ImageSizeFits(int64_t width, int64_t height, int64_t bytesPerPixel);

// What the last reader call found wrong: why it gave no image ("not found",
// "truncated (...)", the library's message), or the first warning on an image
// it delivered; empty after a clean read. Valid until the next reader call.
const char* ImageProblem();
struct ImageReaderState {
  char problem[160];
};
extern ImageReaderState imageReader;
void ClearImageProblem();
void SetImageProblem(const char* format, ...) __attribute__((format(printf, 1, 2)));
