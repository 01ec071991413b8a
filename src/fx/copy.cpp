// "copy": a rectangle of another universe's picture copied into the frame.

#include <cstring>

#include "core/fixmath.h"
#include "fx/effects.h"
#include "fx/offscreen.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/number.h"
#include "script/suggest.h"
#include "script/text.h"
#include "script/universe.h"

namespace {

struct CopyState {
  char universe[SCRIPT_NAME_SIZE];
  int32_t universeIndex;
  SharedBuffer buffer;
  int32_t x1, y1, x2, y2;  // frame pixels; columns x1 .. x2 - 1, rows y1 .. y2 - 1
};

CopyState copyState;

void Reset() { copyState = CopyState{}; }

// A coordinate of the 320 x 240 script space in frame pixels.
int32_t ToFrame(const char* text, int32_t frameSize, float scriptSize) {
  return TruncToInt(ReadNumber(text) * static_cast<float>(frameSize) / scriptSize);
}

int32_t Clamp(int32_t v, int32_t size) { return v < 0 ? 0 : (v > size ? size : v); }

void On(void*, const CommandArguments& args) {
  CopyState& s = copyState;
  s.universeIndex = FindUniverse(args.text[1]);
  if (s.universeIndex < 0) {
    ScriptException("Universe not found in FX 'copy'");
    SuggestName(args.text[1], EachUniverseName);
    return;
  }
  CopyName(s.universe, args.text[1], SCRIPT_NAME_SIZE);
  if (!AcquireBuffer(&s.buffer)) {
    ScriptException("Out of mem in FX 'copy'");
    return;
  }
  const int32_t w = scriptState.engineWidth, h = scriptState.engineHeight;
  s.x1 = ToFrame(args.text[2], w, 320.0f);
  s.y1 = ToFrame(args.text[3], h, 240.0f);
  s.x2 = ToFrame(args.text[4], w, 320.0f);
  s.y2 = ToFrame(args.text[5], h, 240.0f);
}

void Draw(void*, const FxDraw& target) {
  const CopyState& s = copyState;
  if (!s.buffer.pixels) return;
  DrawOtherUniverse(s.buffer.pixels, s.universe);
  // Clipped to the frame: scripts stay inside 320 x 240, but nothing may be
  // copied from or to outside the buffers.
  const int32_t x1 = Clamp(s.x1, target.width), x2 = Clamp(s.x2, target.width);
  const int32_t y1 = Clamp(s.y1, target.height), y2 = Clamp(s.y2, target.height);
  for (int32_t row = y1; row < y2 && x1 < x2; ++row) {
    const int32_t start = row * target.width + x1;
    std::memcpy(target.frame + start, s.buffer.pixels + start, static_cast<size_t>(x2 - x1) * 4);
  }
}

void Off(void*) { ReleaseBuffer(&copyState.buffer); }

}  // namespace

const FxOps FX_COPY = {
    .on = On,
    .off = Off,
    .draw = Draw,
    .reset = Reset,
    .onArgs = 6,
    .onForm = "FxOn(copy, UNIVERSE, X1, Y1, X2, Y2)",
    .onUniverseArg = 1,
    .onUniverseText = "Universe not found in FX 'copy'",
};
