// "tfade": a transition to another universe through a grey-scale mask.

#include "core/image.h"
#include "core/stackheap.h"
#include "fx/blend.h"
#include "fx/effects.h"
#include "fx/level.h"
#include "fx/offscreen.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/text.h"

namespace {

struct TfadeState {
  char maskFile[SCRIPT_NAME_SIZE];
  uint32_t* buffer;  // off-screen buffer, from init to kill
  uint32_t* mask;    // frame-size image
  char universe[SCRIPT_NAME_SIZE];
  FadeLevel fade;
};

TfadeState tfadeState;

void Reset() { tfadeState = TfadeState{}; }

void Init(const CommandArguments& args) {
  TfadeState& s = tfadeState;
  s.buffer = AllocateFrameBuffer();
  if (!s.buffer) {
    ScriptException("Out of mem in FX 'tfade'");
    return;
  }
  CopyName(s.maskFile, args.text[1], SCRIPT_NAME_SIZE);
  s.mask = ReadBmpScaled(s.maskFile, scriptState.engineWidth, scriptState.engineHeight);
  if (!s.mask) {
    pfree(s.buffer);
    s.buffer = nullptr;
    ScriptException("can't open BMP-file in FX 'tfade'");
  }
}

void Kill() {
  TfadeState& s = tfadeState;
  if (s.buffer) pfree(s.buffer);
  if (s.mask) pfree(s.mask);
  s.buffer = s.mask = nullptr;
}

void On(void*, const CommandArguments& args) {
  tfadeState.fade = FadeFromArguments(args);
  CopyName(tfadeState.universe, args.text[1], SCRIPT_NAME_SIZE);
}

void Step(void*) { StepFade(&tfadeState.fade); }

// Low mask bytes change over first: a byte M is the other picture's once
// c <= -M and untouched while c >= 255 - M, where c falls from 255 at level 0
// to -255 at level 255.
void Draw(void*, const FxDraw& target) {
  const TfadeState& s = tfadeState;
  if (!s.buffer || !s.mask) return;
  DrawOtherUniverse(s.buffer, s.universe);
  const int32_t c = FadeAmount(s.fade, 255.0, 2.0, -255, 255);
  ActiveBlend().maskFade(target.frame, s.buffer, s.mask, target.width * target.height, c);
}

}  // namespace

const FxOps FX_TFADE = {
    .init = Init,
    .kill = Kill,
    .on = On,
    .draw = Draw,
    .step = Step,
    .reset = Reset,
    .initArgs = 2,
    .onArgs = 5,
    .initForm = "FxInit(tfade, MASK.bmp)",
    .onForm = "FxOn(tfade, UNIVERSE, FROM, TO, SECONDS)",
    .initFileArg = 1,
    .drawnUniverseArg = 1,
};
