/*
 * Holds the engine's one state record and returns it to a clean start, carrying the hooks and
 * frame size across the wipe.
 */
#include "script/script_state.h"

ScriptState scriptState;

void ScriptStateReset() {
  ScriptHooks hooks = scriptState.hooks;
  int32_t width = scriptState.engineWidth;
  int32_t height = scriptState.engineHeight;
  scriptState = ScriptState{};
  scriptState.hooks = hooks;
  scriptState.engineWidth = width;
  scriptState.engineHeight = height;
  // Zero is a valid index, so "none" has to be set to -1.
  scriptState.runningEntry = -1;
  scriptState.spanNamed = -1;
  scriptState.globalUniverse = -1;
  scriptState.lastLabel = -1;
}

void ScriptHooksReset() { scriptState.hooks = ScriptHooks{}; }
