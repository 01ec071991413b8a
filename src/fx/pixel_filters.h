#pragma once
// The pixel filters' frame passes, apart from their effect operations so that
// each can be run on a small frame of known pixels. Pixels are 32-bit words,
// blue in byte 0, green in byte 1, red in byte 2; depth values are one
// unsigned 16-bit entry per pixel, larger is nearer, 0 where nothing was drawn.

#include <cstdint>

// clear: every pixel 0.
void ClearFrame(uint32_t* pixels, int32_t count);

// The passes with a vector form. Each kernel has a plain, byte-exact twin.
struct FilterKernels {
  // cue and fog: v = min(255, z div 8); where v > 0 each colour byte moves
  // by 256 - v, down (cue: far pixels darken) or up (fog: far pixels
  // whiten), saturating. The top byte is kept.
  void (*depthCue)(uint32_t* pixels, const uint16_t* depth, int32_t count);
  void (*depthFog)(uint32_t* pixels, const uint16_t* depth, int32_t count);
  // invert: every pixel's bitwise complement, all 32 bits.
  void (*invertFrame)(uint32_t* pixels, int32_t count);
  // edge: every even pixel becomes the grey-blue level of how far it stands
  // out of the four pixels after it; odd pixels are kept. Pixels past the
  // end of the frame count as 0.
  void (*edgeFilter)(uint32_t* pixels, int32_t count);
  // blur's trail: trail := half the trail plus half the picture, byte by
  // byte, each half truncated (so no byte carries into the next).
  void (*blurTrail)(uint32_t* trail, const uint32_t* picture, int32_t count);
  // shine's afterglow, on all four bytes: frame := min(255, P + G),
  // glow := max(0, min(255, G + max(0, P - 176)) - 8), from the frame and
  // glow bytes P and G before the pass.
  void (*shineGlow)(uint32_t* frame, uint32_t* glow, int32_t count);
  // dither modes 0 and 1: each pixel with its noise byte n; byte j of the
  // pixel meets t = (n + (j + 2) k) mod 256 and becomes (t - b) div 16 where
  // t > b, else b - t.
  void (*byteNoise)(uint32_t* pixels, int32_t count, const uint8_t* noise, int32_t k);
  // dither mode 2: each noise byte n := (n + k) and 127, stored back; with
  // lum = (blue + green + red) div 4, a pixel brighter than n becomes lum - n
  // (blue k div 8 more), any other (n - lum) div 16 in all three colour bytes.
  // The top byte is kept.
  void (*luminanceNoise)(uint32_t* pixels, int32_t count, uint8_t* noise, int32_t k);
  // dot, one row of a block at a time: adds the blue, green and red bytes of
  // count pixels to sums[0..2]; paints count pixels as average (a pixel with
  // top byte 0) less the mask byte of each, per colour byte, floor 0.
  void (*dotSumRow)(const uint32_t* row, int32_t count, uint64_t* sums);
  void (*dotPaintRow)(uint32_t* row, int32_t count, const uint8_t* mask, uint32_t average);
  // glanz: the index of the first of 8 pixels that is exactly 0x00FFFFFF, or -1.
  int32_t (*firstWhiteOf8)(const uint32_t* row);
};

extern const FilterKernels PLAIN_FILTERS;
// Null where the build has no SSE2.
const FilterKernels* Sse2Filters();
// What the effects use: SSE2 when present (per kernel the faster of the pair
// for the compiler), else the plain kernels.
const FilterKernels& ActiveFilters();

// dither: the noise of 8 x width x height bytes, every byte RandomBelow(256),
// then for modes 1 and 2 smeared in runs of random length (multiples of 320).
void FillDitherNoise(uint8_t* noise, int32_t width, int32_t height, int32_t mode);
// One frame of dither with the draw's random values: k (0..127) and the noise
// read position offset; count pixels read count noise bytes from offset.
// Mode 2 thresholds the luminance against the noise (and moves the noise
// on), modes 0 and 1 add noise to every byte.
void DitherPass(uint32_t* pixels, int32_t count, uint8_t* noise, int32_t mode, int32_t k, int32_t offset);

// dot: the mask of a dot block of width x height (width >= 2, height >= 1):
// 0 inside three quarters of the radius width div 2, rising over a soft rim
// to 255 from that radius outward.
void BuildDotMask(uint8_t* mask, int32_t width, int32_t height);
// The mosaic: frame blocks of blockWidth x blockHeight from the top-left
// corner, those at the right and bottom edges clipped; every pixel of a block
// becomes its block's average colour less the mask byte at its place,
// per colour byte with 0 as the floor, top byte 0.
void DotMosaic(uint32_t* pixels, int32_t width, int32_t height, const uint8_t* mask, int32_t blockWidth,
               int32_t blockHeight);

// glanz: the 32 x 32 spot, a cone of height 64 and radius 16.
constexpr int32_t GLANZ_SPOT_SIZE = 32;
constexpr int32_t GLANZ_MAX_SPOTS = 7500;
void BuildGlanzSpot(uint8_t* spot);
// The pure-white pixels (0x00FFFFFF) glanz lights: at most one per 8 x 8
// block, the first in the block (rows outer), over the blocks whose corners
// lie 8 pixels or more inside the frame. Writes up to capacity positions;
// returns how many.
int32_t FindGlanzSpots(const uint32_t* pixels, int32_t width, int32_t height, int32_t* xs, int32_t* ys,
                       int32_t capacity);
