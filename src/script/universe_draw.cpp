// Stepping and drawing the universes.

#include "pd3d/pd3d.h"
#include "raster/raster.h"
#include "script/exception.h"
#include "script/script.h"
#include "script/suggest.h"
#include "script/universe.h"

namespace {

const ElementOps& OpsOf(int32_t kind) { return scriptState.hooks.elementOps[kind]; }

bool Live(const Element& e) { return e.kind > 0 && e.kind < ELEMENT_KIND_COUNT; }

using ElementOp = void (*)(int32_t universe, void* data);

// Runs one operation over a universe's elements in order, until a script exception.
void ForEachElement(int32_t index, ElementOp ElementOps::*op, bool viewEach) {
  Universe& u = scriptState.universes[index];
  for (int32_t i = 0; i < u.elementCount && !scriptState.terminate; ++i) {
    // Every element, drawing or not, gets the view back: an effect may have drawn
    // another universe in between, and the next one may rely on this view.
    if (viewEach) ApplyView(index);
    const Element& e = u.elements[i];
    if (!Live(e)) continue;
    ElementOp run = OpsOf(e.kind).*op;
    if (run) run(index, e.data);
  }
}

}  // namespace

void ApplyView(int32_t index) {
  Universe& u = scriptState.universes[index];
  SetProjectionFactor(u.projection);
  BuildViewMatrix(u.camera[0], u.camera[1], u.camera[2], u.camera[3], u.camera[4], u.camera[5]);
  SetDepthBuffer(u.depthBuffer);
}

void StepUniverses() {
  ScriptState& s = scriptState;
  if (s.terminate) return;
  for (int32_t i = 0; i < s.universeCount; ++i)
    if (s.universes[i].inUse) ForEachElement(i, &ElementOps::step, false);
}

void DrawUniverse(uint32_t* buffer, const char* name) {
  ScriptState& s = scriptState;
  uint32_t* saved = s.targetFrame;
  s.targetFrame = buffer;
  int32_t index = FindUniverse(name);
  if (index < 0) {
    ScriptExceptionf("Universe '%s' to draw not found!", name);
    SuggestName(name, EachUniverseName);
    s.targetFrame = saved;
    return;
  }
  ApplyView(index);
  ForEachElement(index, &ElementOps::animate, false);
  Universe& u = s.universes[index];
  if (u.elementCount > 0) ClearZBuffer();  // the universe's buffer, set by ApplyView
  ForEachElement(index, &ElementOps::draw, true);
  s.targetFrame = saved;
}

void DrawFrame() {
  ScriptState& s = scriptState;
  if (s.terminate) return;
  s.shownFrame = s.targetFrame;
  DrawUniverse(s.targetFrame, "global");
}
