/*
 * Keeps the names of open objects in a slot array in scriptState, which Register fills, Unregister
 * frees and ReportOpenObjects lists. The same name may stand in several slots, and Unregister then
 * frees the first of them. ReportOpenObjects also sets the depth buffer to the engine's own.
 */
#include "script/open_objects.h"

#include <cstdio>
#include <cstring>

#include "core/escape.h"
#include "pd3d/pd3d.h"
#include "script/exception.h"
#include "script/script.h"
#include "script/script_state.h"
#include "script/text.h"

int Register(const char* name) {
  ScriptState& s = scriptState;
  int32_t slot = 0;
  while (slot < s.openObjectCount && s.openObjects[slot].used) ++slot;
  if (slot == OPEN_OBJECT_MAX) {
    ScriptException("Too many objects!");
    return 0;
  }
  // The count grows when no freed slot lies below it: with slots 0 to 2 recorded and 1 free, the
  // name goes into 1 and the count stays 3.
  if (slot == s.openObjectCount) ++s.openObjectCount;
  s.openObjects[slot].used = 1;
  CopyName(s.openObjects[slot].name, name, SCRIPT_NAME_SIZE);
  return 1;
}

int Unregister(const char* name) {
  ScriptState& s = scriptState;
  for (int32_t i = 0; i < s.openObjectCount; ++i) {
    if (s.openObjects[i].used && std::strcmp(s.openObjects[i].name, name) == 0) {
      s.openObjects[i].used = 0;
      return 1;
    }
  }
  ScriptExceptionf("Object '%s' to kill not found!", name);
  return 0;
}

void ReportOpenObjects() {
  const ScriptState& s = scriptState;
  int32_t open = 0;
  for (int32_t i = 0; i < s.openObjectCount; ++i) {
    if (!s.openObjects[i].used) continue;
    std::printf("- unfreed object '%s'!\n", Escaped(s.openObjects[i].name).text);
    ++open;
  }
  if (open > 0) std::printf("- %i unfreed objects!\a\n", open);
  SetDepthBuffer(s.engineDepthBuffer);
}
