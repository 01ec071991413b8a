// Script engine start-up and the clock and frame accessors the shell uses.

#include <cstdio>

#include "pd3d/pd3d.h"
#include "raster/raster.h"
#include "script/script.h"
#include "script/script_state.h"
#include "script/universe.h"

void SetScriptFrameSize(int32_t width, int32_t height) {
  scriptState.engineWidth = width;
  scriptState.engineHeight = height;
}

int ScriptEngineInit(uint32_t* frame1, uint32_t* frame2) {
  ScriptState& s = scriptState;
  // A size given through SetScriptFrameSize wins; the raster target's size is the fallback. If
  // either dimension is still zero or negative, start-up returns 0 before the script state is
  // reset.
  if (s.engineWidth <= 0 || s.engineHeight <= 0)
    SetScriptFrameSize(raster.target.rasterWidth, raster.target.rasterHeight);
  if (s.engineWidth <= 0 || s.engineHeight <= 0) {
    std::fprintf(stderr, "script engine: frame size not set before ScriptEngineInit\n");
    return 0;
  }
  // Runs before the assignments below so that the reset cannot undo them.
  ScriptStateReset();
  s.targetFrame = frame1;
  s.shownFrame = frame1;
  s.spareFrame = frame2;
  s.globalUniverse = AddUniverse("global");
  // When AddUniverse fails, the selection falls back to index 0 instead of a negative one, and the
  // function still returns 0.
  s.selectedUniverse = s.globalUniverse < 0 ? 0 : s.globalUniverse;
  s.engineDepthBuffer = CurrentDepthBuffer();
  return s.globalUniverse >= 0;
}

float ScriptTime() { return scriptState.scriptTime; }
void SetScriptTime(float seconds) { scriptState.scriptTime = seconds; }
bool ScriptTerminated() { return scriptState.terminate != 0; }
uint32_t* ShownFrame() { return scriptState.shownFrame; }
