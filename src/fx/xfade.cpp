// "xfade" and "addxfade": cross-fading to another universe, plainly or by adding it.

#include "fx/blend.h"
#include "fx/effects.h"
#include "fx/level.h"
#include "fx/offscreen.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/text.h"

namespace {

struct CrossFadeState {
  char universe[SCRIPT_NAME_SIZE];
  SharedBuffer buffer;
  FadeLevel fade;
};

CrossFadeState xfadeState;
CrossFadeState addXfadeState;

void ResetXfade() { xfadeState = CrossFadeState{}; }
void ResetAddXfade() { addXfadeState = CrossFadeState{}; }

// The universe is not looked up here: a missing one is reported by its first draw.
void Start(CrossFadeState& s, const CommandArguments& args, const char* outOfMemory) {
  if (!AcquireBuffer(&s.buffer)) {
    ScriptException(outOfMemory);
    return;
  }
  s.fade = FadeFromArguments(args);
  CopyName(s.universe, args.text[1], SCRIPT_NAME_SIZE);
}

void OnXfade(void*, const CommandArguments& args) { Start(xfadeState, args, "Out of mem in FX 'xfade'"); }
void OnAddXfade(void*, const CommandArguments& args) {
  Start(addXfadeState, args, "Out of mem in FX 'addxfade'");
}

void StepXfade(void*) { StepFade(&xfadeState.fade); }
void StepAddXfade(void*) { StepFade(&addXfadeState.fade); }

void OffXfade(void*) { ReleaseBuffer(&xfadeState.buffer); }
void OffAddXfade(void*) { ReleaseBuffer(&addXfadeState.buffer); }

// Both pictures darkened by complementary amounts and added: unchanged at
// level 0, the other universe from level 255 on.
void DrawXfade(void*, const FxDraw& target) {
  const CrossFadeState& s = xfadeState;
  if (!s.buffer.pixels) return;
  DrawOtherUniverse(s.buffer.pixels, s.universe);
  const int32_t a = FadeAmount(s.fade, 255.0, 1.0, 0, 255);
  ActiveBlend().crossFade(target.frame, s.buffer.pixels, target.width * target.height,
                          static_cast<uint8_t>(a));
}

// The other picture, darkened by 255 - level (not at all once the level
// passes 255), added to this one.
void DrawAddXfade(void*, const FxDraw& target) {
  const CrossFadeState& s = addXfadeState;
  if (!s.buffer.pixels) return;
  DrawOtherUniverse(s.buffer.pixels, s.universe);
  const int32_t a = FadeAmount(s.fade, 255.0, 1.0, 0, 255);
  if (a < 255)
    ActiveBlend().addFaded(target.frame, s.buffer.pixels, target.width * target.height,
                           static_cast<uint8_t>(a));
}

}  // namespace

const FxOps FX_XFADE = {
    .on = OnXfade,
    .off = OffXfade,
    .draw = DrawXfade,
    .step = StepXfade,
    .reset = ResetXfade,
    .onArgs = 5,
    .onForm = "FxOn(xfade, UNIVERSE, FROM, TO, SECONDS)",
    .drawnUniverseArg = 1,
};

const FxOps FX_ADDXFADE = {
    .on = OnAddXfade,
    .off = OffAddXfade,
    .draw = DrawAddXfade,
    .step = StepAddXfade,
    .reset = ResetAddXfade,
    .onArgs = 5,
    .onForm = "FxOn(addxfade, UNIVERSE, FROM, TO, SECONDS)",
    .drawnUniverseArg = 1,
};
