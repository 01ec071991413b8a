// "fade": the picture towards white or black.

#include <cstring>

#include "core/fixmath.h"
#include "fx/effects.h"
#include "fx/level.h"
#include "pd3d/saturate.h"
#include "script/check.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/text.h"

namespace {

// Brightens or darkens the whole frame by one level, added with saturation for white and
// subtracted for black. On sets the kind and the level's course, Step moves the level, and Draw
// applies it; all share one state, so a later FxOn replaces the fade in progress.
enum FadeKind : int32_t { FADE_UNSET = -1, FADE_BLACK = 1, FADE_WHITE = 2 };

struct FadeState {
  int32_t kind;
  FadeLevel fade;
};

FadeState fadeState;

// Unset has to be written out, as zeroed memory would give kind 0, which is not FADE_UNSET.
void Reset() { fadeState = FadeState{FADE_UNSET, {0.0f, 0.0f}}; }

int32_t KindOf(const char* text) {
  if (EqualIgnoringCase(text, "black")) return FADE_BLACK;
  if (EqualIgnoringCase(text, "white")) return FADE_WHITE;
  return FADE_UNSET;
}

constexpr const char* BAD_KIND_TEXT = "type must be 'white' or 'black' in FX 'fade'";

void On(void*, const CommandArguments& args) {
  // Checked before the state is touched, so a refused FxOn leaves a running fade as it was.
  const int32_t kind = KindOf(args.text[1]);
  if (kind == FADE_UNSET) {
    ScriptException(BAD_KIND_TEXT);
    return;
  }
  fadeState.kind = kind;
  fadeState.fade = FadeFromArguments(args);
}

void Step(void*) { StepFade(&fadeState.fade); }

void Draw(void*, const FxDraw& target) {
  // The fraction is dropped: a level of 127.9 moves the picture by 127.
  const int32_t v = TruncToInt(fadeState.fade.level);
  const int32_t count = target.width * target.height;
  if (fadeState.kind == FADE_WHITE)
    AddSaturate(target.frame, count, v);
  else if (fadeState.kind == FADE_BLACK)
    SubSaturate(target.frame, count, v);
}

void Check(const CommandArguments& args) {
  if (KindOf(args.text[1]) == FADE_UNSET) CheckProblem("%s", BAD_KIND_TEXT);
}

}  // namespace

const FxOps FX_FADE = {
    .on = On,
    .draw = Draw,
    .step = Step,
    .reset = Reset,
    .onArgs = 5,
    .onForm = "FxOn(fade, white|black, FROM, TO, SECONDS)",
    .checkOn = Check,
};
