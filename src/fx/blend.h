#pragma once
// The two-source blends of the cross-fades, on all four bytes of each pixel,
// byte by byte with saturation. T is the target byte, P the other picture's,
// M the mask's. SSE2 where the processor has it; the plain kernels are their
// byte-exact portable twins.

#include <cstdint>

struct BlendKernels {
  // T := min(255, max(0, P - a) + max(0, T - (255 - a)))
  void (*crossFade)(uint32_t* target, const uint32_t* other, int32_t count, uint8_t a);
  // T := min(255, T + max(0, P - a))
  void (*addFaded)(uint32_t* target, const uint32_t* other, int32_t count, uint8_t a);
  // m := min(255, max(0, M + c)), c in -255..255; then the cross-fade with m as a.
  void (*maskFade)(uint32_t* target, const uint32_t* other, const uint32_t* mask, int32_t count, int32_t c);
};

extern const BlendKernels PLAIN_BLEND;
// Null where the build has no SSE2.
const BlendKernels* Sse2Blend();
// SSE2 when present, else the plain kernels.
const BlendKernels& ActiveBlend();
