#pragma once
// Explicit float-to-integer conversions. The rounding mode of the processor is
// never changed; every conversion says how it rounds. A value outside the
// 32-bit range (or not a number) converts to -2^31, as the x87 store does.

#include <cmath>
#include <cstdint>
#include <cstring>

constexpr int32_t FIX_INT_INDEFINITE = INT32_MIN;

// Rounds toward minus infinity.
inline int32_t FloorToInt(float f) {
  if (!(f >= -2147483648.0f && f < 2147483648.0f)) return FIX_INT_INDEFINITE;
  // Truncation, one less where it rounded up: the same as std::floor, without
  // the library call or the long sequence a processor without a floor
  // instruction gets. Past 2^24 every float is an integer and t is exact.
  const int32_t t = static_cast<int32_t>(f);
  return t - (static_cast<float>(t) > f ? 1 : 0);
}

// Rounds toward zero.
inline int32_t TruncToInt(float f) {
  if (!(f > -2147483904.0f && f < 2147483648.0f)) return FIX_INT_INDEFINITE;
  return static_cast<int32_t>(f);
}

// The bit pattern of a float read as a signed integer; orders non-negative
// floats like their values and puts every negative float below them.
inline int32_t FloatBits(float f) {
  int32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}
