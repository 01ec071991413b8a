// "dyntuch": the tearing cloth hung in a universe, drawn from both sides.

#include "core/fixmath.h"
#include "fx/cloth.h"
#include "fx/effects.h"
#include "fx/fx_check.h"
#include "fx/instance_count.h"
#include "pd3d/pd3d.h"
#include "script/check.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/number.h"

namespace {

struct DyntuchState {
  ClothState cloth;
  int32_t instances;  // the last off frees the cloth
  int32_t stopped;    // a limit was reached: the show is ending, the cloth stands still
};

DyntuchState dyntuchState;

void Reset() { dyntuchState = DyntuchState{}; }

void ReadPoint(const CommandArguments& args, int32_t first, float* p) {
  for (int k = 0; k < 3; ++k) p[k] = ReadNumber(args.text[first + k]);
}

void On(void*, const CommandArguments& args) {
  DyntuchState& s = dyntuchState;
  ++s.instances;
  FreeCloth(s.cloth);  // an earlier cloth goes as its off would take it
  s.stopped = 0;
  ClothSettings settings{};
  ReadPoint(args, 1, settings.p0);
  ReadPoint(args, 4, settings.p1);
  ReadPoint(args, 7, settings.p2);
  settings.texture = args.text[10];
  settings.map = args.text[11];
  settings.faceKind = TruncToInt(ReadNumber(args.text[12]));
  settings.pinOption = TruncToInt(ReadNumber(args.text[13]));
  settings.tearFactor = ReadNumber(args.text[14]);
  if (!BuildCloth(s.cloth, settings)) ScriptException("Can't init dynt in FX 'dyntuch'!");
}

void Off(void*) {
  DyntuchState& s = dyntuchState;
  if (!LastInstanceOff(s.instances)) return;
  FreeCloth(s.cloth);
}

void Step(void*) {
  DyntuchState& s = dyntuchState;
  if (!ClothBuilt(s.cloth) || s.stopped) return;
  switch (StepCloth(s.cloth)) {
    case CLOTH_STEPPED:
      return;
    case CLOTH_TOO_MANY_VERTICES:
      s.stopped = 1;
      return ScriptException("Too many vertices in FX 'dyntuch'!");
    case CLOTH_TOO_MANY_SPRINGS:
      s.stopped = 1;
      return ScriptException("Too many springs in FX 'dyntuch'!");
  }
}

// The back set is drawn with the camera-space vertices the front's transform made.
void Draw(void*, const FxDraw& target) {
  DyntuchState& s = dyntuchState;
  if (!ClothBuilt(s.cloth)) return;
  TransformSet(&s.cloth.front);
  DrawSet(target.frame, &s.cloth.front);
  DrawSet(target.frame, &s.cloth.back);
}

void Check(const CommandArguments& args) {
  const int32_t kind = TruncToInt(ReadNumber(args.text[12]));
  if (ClothFaceFlags(kind) == 0) CheckProblem("Can't init dynt in FX 'dyntuch'!");
  if (kind == 1) CheckFileArgument(args, 11);
}

}  // namespace

ClothState* ActiveCloth() { return ClothBuilt(dyntuchState.cloth) ? &dyntuchState.cloth : nullptr; }

const FxOps FX_DYNTUCH = {
    .on = On,
    .off = Off,
    .draw = Draw,
    .step = Step,
    .reset = Reset,
    .onArgs = 15,
    .onForm = "FxOn(dyntuch, P0X, P0Y, P0Z, P1X, P1Y, P1Z, P2X, P2Y, P2Z, TEXTURE, MAP, KIND, PIN, TEAR)",
    .onFileArg = 10,
    .checkOn = Check,
};
