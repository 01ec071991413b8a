#pragma once
// Saturating pixel arithmetic shared by the effects and the 3D engine's lens
// flares and bump maps: whole-frame brightening and darkening, and rectangles
// of grey or colour images added to (or taken from) a frame, clipped to it.
//
// The whole-pixel forms (AddSaturate, SubSaturate, AddImageRect) follow the
// two-pixels-at-a-time rules: all four bytes of each pixel, byte by byte, never
// carrying into the next byte. They run on SSE2 where the processor has it;
// the plain kernels are their byte-exact portable twins.

#include <cstdint>

// Runs of pixels, every byte saturating at 0 and 255.
struct SaturateKernels {
  void (*addValue)(uint32_t* pixels, int32_t count, uint8_t value);         // byte + value
  void (*subValue)(uint32_t* pixels, int32_t count, uint8_t value);         // byte - value
  void (*addPixels)(uint32_t* pixels, const uint32_t* add, int32_t count);  // byte + byte of add
};

extern const SaturateKernels PLAIN_SATURATE;
// Null where the build has no SSE2.
const SaturateKernels* Sse2Saturate();
// What the helpers below use: SSE2 when present, else the plain kernels.
const SaturateKernels& ActiveSaturate();

// The first count pixels of frame: each byte := min(255, byte + v). A v above
// 255 counts as 255; v <= 0 changes nothing.
void AddSaturate(uint32_t* frame, int32_t count, int32_t v);
// Likewise each byte := max(0, byte - v).
void SubSaturate(uint32_t* frame, int32_t count, int32_t v);

// Where a width x height image lands on a frame: the image rectangle at (x, y)
// clipped to the frame. Empty (columns <= 0 or rows <= 0) when it lies outside.
struct RectClip {
  int32_t frameX, frameY;  // first frame pixel written
  int32_t imageX, imageY;  // the image pixel that lands there
  int32_t columns, rows;
};
RectClip ClipRect(int32_t frameWidth, int32_t frameHeight, int32_t x, int32_t y, int32_t width,
                  int32_t height);

// A grey image of bytes at (x, y): for each image byte g other than 0, each
// colour byte of the frame pixel under it := min(255, byte + g); the top byte
// is kept.
void AddGreyRect(uint32_t* frame, int32_t frameWidth, int32_t frameHeight, int32_t x, int32_t y,
                 const uint8_t* grey, int32_t width, int32_t height);
// Likewise each colour byte := max(0, byte - g).
void SubGreyRect(uint32_t* frame, int32_t frameWidth, int32_t frameHeight, int32_t x, int32_t y,
                 const uint8_t* grey, int32_t width, int32_t height);

// A 32-bit image at (x, y) added to the frame, all four bytes saturating.
void AddImageRect(uint32_t* frame, int32_t frameWidth, int32_t frameHeight, int32_t x, int32_t y,
                  const uint32_t* image, int32_t width, int32_t height);
