// "clear", "invert" and "edge": whole-frame passes that need no state.

#include <cstring>

#include "fx/effects.h"
#include "fx/pixel_filters.h"

void ClearFrame(uint32_t* pixels, int32_t count) {
  if (count > 0) std::memset(pixels, 0, static_cast<size_t>(count) * sizeof *pixels);
}

void InvertFrame(uint32_t* pixels, int32_t count) {
  for (int32_t i = 0; i < count; ++i) pixels[i] = ~pixels[i];
}

namespace {

// One even pixel of the edge filter from its own value and the sum of the
// four after it. The sum and difference are the 32-bit integer arithmetic of
// the rule (wrapping; the quarter is an arithmetic shift), so pixels whose
// top byte is set give what they always gave.
inline uint32_t EdgePixel(uint32_t p, uint32_t sum) {
  const int32_t quarter = static_cast<int32_t>(sum) >> 2;
  const uint32_t c = p - static_cast<uint32_t>(quarter);
  const uint32_t s = (c & 255) + ((c >> 8) & 255) + ((c >> 16) & 255);
  return s / 8 + (s / 4) * 257 * 256;
}

}  // namespace

void EdgeFilter(uint32_t* pixels, int32_t count) {
  // Going forward, the even pixels read after i (i + 2, i + 4) are not yet
  // written, and odd pixels are never written, so the pass works in place.
  const int32_t inner = count - 4;  // i + 4 < count: all four neighbours in the frame
  int32_t i = 0;
  for (; i < inner; i += 2) {
    const uint32_t sum = pixels[i + 1] + pixels[i + 2] + pixels[i + 3] + pixels[i + 4];
    pixels[i] = EdgePixel(pixels[i], sum);
  }
  for (; i < count - 1; i += 2) {
    uint32_t sum = 0;
    for (int32_t k = i + 1; k <= i + 4; ++k)
      if (k < count) sum += pixels[k];
    pixels[i] = EdgePixel(pixels[i], sum);
  }
}

namespace {

void DrawClear(void*, const FxDraw& target) { ClearFrame(target.frame, target.width * target.height); }
void DrawInvert(void*, const FxDraw& target) { InvertFrame(target.frame, target.width * target.height); }
void DrawEdge(void*, const FxDraw& target) { EdgeFilter(target.frame, target.width * target.height); }

}  // namespace

const FxOps FX_CLEAR = {.draw = DrawClear};
const FxOps FX_INVERT = {.draw = DrawInvert};
const FxOps FX_EDGE = {.draw = DrawEdge};
