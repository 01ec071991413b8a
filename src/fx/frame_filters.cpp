// "clear", "invert" and "edge": whole-frame passes that need no state.

#include <cstring>

#include "fx/effects.h"
#include "fx/pixel_filters.h"

void ClearFrame(uint32_t* pixels, int32_t count) {
  // Without the test a negative count would turn into a huge size_t. The top byte of each pixel is
  // cleared too.
  if (count > 0) std::memset(pixels, 0, static_cast<size_t>(count) * sizeof *pixels);
}

namespace {

void DrawClear(void*, const FxDraw& target) { ClearFrame(target.frame, target.width * target.height); }
void DrawInvert(void*, const FxDraw& target) {
  // The kernel set is picked at each draw: SSE2 where the build has it, else the plain loops.
  ActiveFilters().invertFrame(target.frame, target.width * target.height);
}
void DrawEdge(void*, const FxDraw& target) {
  ActiveFilters().edgeFilter(target.frame, target.width * target.height);
}

}  // namespace

const FxOps FX_CLEAR = {.draw = DrawClear};
const FxOps FX_INVERT = {.draw = DrawInvert};
const FxOps FX_EDGE = {.draw = DrawEdge};
