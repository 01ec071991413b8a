// "render" and "addrender": another universe drawn over the picture, or added to it.

#include "fx/effects.h"
#include "fx/offscreen.h"
#include "pd3d/saturate.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/suggest.h"
#include "script/text.h"
#include "script/universe.h"

namespace {

// Two effects that show another universe by name: "render" draws it straight into the frame,
// "addrender" draws it into an off-screen buffer and then adds that buffer to the frame. Each
// effect type has a single state, so a later on replaces the universe for all its instances. The
// name is kept, not an index, and is handed to DrawOtherUniverse at each draw.
struct RenderState {
  char universe[SCRIPT_NAME_SIZE];
};

struct AddRenderState {
  char universe[SCRIPT_NAME_SIZE];
  SharedBuffer buffer;
};

RenderState renderState;
AddRenderState addRenderState;

void ResetRender() { renderState = RenderState{}; }
void ResetAddRender() { addRenderState = AddRenderState{}; }

void OnRender(void*, const CommandArguments& args) {
  CopyName(renderState.universe, args.text[1], SCRIPT_NAME_SIZE);
  // The name is already stored here, so an unknown universe is reported but still passed on by
  // DrawRender.
  if (FindUniverse(renderState.universe) < 0) {
    ScriptException("Universe not found in FX 'render'");
    SuggestName(renderState.universe, EachUniverseName);
  }
}

// Into the frame itself: the universe's elements draw over the current picture.
void DrawRender(void*, const FxDraw& target) { DrawOtherUniverse(target.frame, renderState.universe); }

void OnAddRender(void*, const CommandArguments& args) {
  AddRenderState& s = addRenderState;
  // Tested before the state is touched: an unknown name leaves an earlier instance's universe and
  // buffer as they were.
  if (FindUniverse(args.text[1]) < 0) {
    ScriptException("Universe not found in FX 'addrender'");
    SuggestName(args.text[1], EachUniverseName);
    return;
  }
  CopyName(s.universe, args.text[1], SCRIPT_NAME_SIZE);
  if (!AcquireBuffer(&s.buffer)) ScriptException("Out of mem in FX 'addrender'");
}

void DrawAddRender(void*, const FxDraw& target) {
  AddRenderState& s = addRenderState;
  // Without a buffer there is nowhere to draw the universe, and the frame stays as it is.
  if (!s.buffer.pixels) return;
  // When the universe is already being drawn, the buffer keeps its earlier picture, and that is
  // what gets added below.
  DrawOtherUniverse(s.buffer.pixels, s.universe);
  ActiveSaturate().addPixels(target.frame, s.buffer.pixels, target.width * target.height);
}

void OffAddRender(void*) { ReleaseBuffer(&addRenderState.buffer); }

}  // namespace

const FxOps FX_RENDER = {
    .on = OnRender,
    .draw = DrawRender,
    .reset = ResetRender,
    .onArgs = 2,
    .onForm = "FxOn(render, UNIVERSE)",
    .onUniverseArg = 1,
    .onUniverseText = "Universe not found in FX 'render'",
};

const FxOps FX_ADDRENDER = {
    .on = OnAddRender,
    .off = OffAddRender,
    .draw = DrawAddRender,
    .reset = ResetAddRender,
    .onArgs = 2,
    .onForm = "FxOn(addrender, UNIVERSE)",
    .onUniverseArg = 1,
    .onUniverseText = "Universe not found in FX 'addrender'",
};
