// "cue" and "fog": depth cueing and depth fog from the depth buffer of the
// universe being drawn. Pixels where nothing was drawn stay as they are.

#include "fx/effects.h"
#include "fx/pixel_filters.h"

namespace {

void DrawCue(void*, const FxDraw& target) {
  if (target.depth) ActiveFilters().depthCue(target.frame, target.depth, target.width * target.height);
}

void DrawFog(void*, const FxDraw& target) {
  if (target.depth) ActiveFilters().depthFog(target.frame, target.depth, target.width * target.height);
}

}  // namespace

const FxOps FX_CUE = {.draw = DrawCue};
const FxOps FX_FOG = {.draw = DrawFog};
