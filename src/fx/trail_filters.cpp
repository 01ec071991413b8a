// "blur" and "shine": the two filters that carry a picture over from frame
// to frame (the trail, the glow).

#include <cstring>

#include "core/stackheap.h"
#include "fx/effects.h"
#include "fx/pixel_filters.h"
#include "script/exception.h"
#include "script/script_state.h"

namespace {

// blur keeps its trail in the second frame buffer and has it shown instead
// of the frame just drawn; each frame draw shows targetFrame again first.
void OnBlur(void*, const CommandArguments&) { scriptState.shownFrame = scriptState.spareFrame; }

void OffBlur(void*) { scriptState.shownFrame = scriptState.targetFrame; }

void DrawBlur(void*, const FxDraw& target) {
  ActiveFilters().blurTrail(scriptState.spareFrame, target.frame, target.width * target.height);
  scriptState.shownFrame = scriptState.spareFrame;
}

struct ShineState {
  uint32_t* glow;  // frame-sized, zeroed at init
};

ShineState shineState;

void ResetShine() { shineState = ShineState{}; }

void InitShine(const CommandArguments&) {
  const int32_t count = scriptState.engineWidth * scriptState.engineHeight;
  shineState.glow = static_cast<uint32_t*>(pmalloc(count * 4));
  if (!shineState.glow) {
    ScriptException("can't init shine in FX 'shine'");
    return;
  }
  std::memset(shineState.glow, 0, static_cast<size_t>(count) * 4);
}

void KillShine() {
  if (shineState.glow) pfree(shineState.glow);
  shineState.glow = nullptr;
}

void DrawShine(void*, const FxDraw& target) {
  if (shineState.glow) ActiveFilters().shineGlow(target.frame, shineState.glow, target.width * target.height);
}

}  // namespace

const FxOps FX_BLUR = {
    .on = OnBlur,
    .off = OffBlur,
    .draw = DrawBlur,
};

const FxOps FX_SHINE = {
    .init = InitShine,
    .kill = KillShine,
    .draw = DrawShine,
    .reset = ResetShine,
};
