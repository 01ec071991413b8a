/*
 * Kills, in each universe in use, the elements that refer to one registry slot.
 */
#include "script/registry.h"

#include "script/universe.h"

void KillElementsOfSlot(int32_t kind, int32_t slot, int32_t (*slotOf)(const void* data)) {
  ScriptState& s = scriptState;
  for (int32_t u = 0; u < s.universeCount; ++u) {
    Universe& universe = s.universes[u];
    if (!universe.inUse) continue;
    for (int32_t e = 0; e < universe.elementCount; ++e) {
      const Element& element = universe.elements[e];
      // The kind is tested first, so slotOf sees only records of its own kind. Killing shifts no
      // elements, so the loop can go on.
      if (element.kind == kind && slotOf(element.data) == slot) KillElementUniverse(u, e);
    }
  }
}
