#pragma once
// Per-pixel colour operations of the fillers, the effects and the 3D engine.
// B, G, R are the three low bytes of a pixel; the top byte (A) is handled as
// each operation says. The saturating forms work on all three colour bytes at
// once inside one 32-bit word; the plain per-byte forms below are their
// reference twins.

#include <cstdint>

constexpr uint32_t PIXEL_RGB_MASK = 0x00FFFFFF;
constexpr uint32_t PIXEL_TOP_MASK = 0xFF000000;

// Per-byte min(255, a + b) on B, G, R; A from a.
inline uint32_t AddSatRGB(uint32_t a, uint32_t b) {
  const uint32_t x = a & PIXEL_RGB_MASK, y = b & PIXEL_RGB_MASK;
  const uint32_t low = (x & 0x7F7F7F) + (y & 0x7F7F7F);  // no carry leaves a byte
  const uint32_t high = (x ^ y) & 0x808080;
  const uint32_t sum = low ^ high;                             // per-byte sum mod 256
  const uint32_t carry = ((x & y) | (low & high)) & 0x808080;  // bytes that overflowed
  const uint32_t saturated = (carry << 1) - (carry >> 7);      // 0xFF in each of them
  return sum | saturated | (a & PIXEL_TOP_MASK);
}

// Per-byte max(0, a - b) on B, G, R; A from a. 255 - min(255, (255 - a) + b).
inline uint32_t SubSatRGB(uint32_t a, uint32_t b) {
  return (~AddSatRGB(~a, b) & PIXEL_RGB_MASK) | (a & PIXEL_TOP_MASK);
}

// 50 % blend; A becomes 0.
inline uint32_t HalfBlend(uint32_t a, uint32_t b) { return ((a >> 1) & 0x7F7F7F) + ((b >> 1) & 0x7F7F7F); }

inline uint32_t RepeatByte(uint32_t m) { return m * 0x010101u; }

// One byte value (0..255): min(255, a + b) and max(0, a - b).
inline uint32_t AddByteSat(uint32_t a, uint32_t b) { return a + b > 255 ? 255 : a + b; }
inline uint32_t SubByteSat(uint32_t a, uint32_t b) { return a > b ? a - b : 0; }

// Reference forms, one byte at a time: the colour bytes (A from a), or all four.
inline uint32_t AddSatRGBPlain(uint32_t a, uint32_t b) {
  uint32_t r = a & PIXEL_TOP_MASK;
  for (int shift = 0; shift < 24; shift += 8)
    r |= AddByteSat((a >> shift) & 255, (b >> shift) & 255) << shift;
  return r;
}

inline uint32_t SubSatRGBPlain(uint32_t a, uint32_t b) {
  uint32_t r = a & PIXEL_TOP_MASK;
  for (int shift = 0; shift < 24; shift += 8)
    r |= SubByteSat((a >> shift) & 255, (b >> shift) & 255) << shift;
  return r;
}

inline uint32_t AddSatBytes(uint32_t a, uint32_t b) {
  uint32_t r = 0;
  for (int shift = 0; shift < 32; shift += 8)
    r |= AddByteSat((a >> shift) & 255, (b >> shift) & 255) << shift;
  return r;
}

inline uint32_t SubSatBytes(uint32_t a, uint32_t b) {
  uint32_t r = 0;
  for (int shift = 0; shift < 32; shift += 8)
    r |= SubByteSat((a >> shift) & 255, (b >> shift) & 255) << shift;
  return r;
}
