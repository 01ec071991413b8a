// The universe table and the element lists.

#include "script/universe.h"

#include <cstring>

#include "core/stackheap.h"
#include "script/exception.h"
#include "script/suggest.h"
#include "script/text.h"

namespace {

// Indexed directly by kind, so the order must follow the numeric values of the ELEMENT_ constants,
// with "NONE" at 0.
constexpr const char* KIND_NAMES[ELEMENT_KIND_COUNT] = {"NONE", "PKF", "BSP", "P3D", "FX", "ANM"};

// Several elements of these kinds can be told apart by name. FindElement with a name looks up the
// other kinds by kind alone.
bool KindIsNamed(int32_t kind) { return kind == ELEMENT_P3D || kind == ELEMENT_FX || kind == ELEMENT_ANM; }

}  // namespace

const char* ElementKindName(int32_t kind) {
  return kind >= 0 && kind < ELEMENT_KIND_COUNT ? KIND_NAMES[kind] : "?";
}

// Kind 0 and kinds outside the table are ignored without an exception, so entry 0 is not written
// here.
void SetElementOps(int32_t kind, const ElementOps& ops) {
  if (kind > 0 && kind < ELEMENT_KIND_COUNT) scriptState.hooks.elementOps[kind] = ops;
}

// The comparison is exact, case included. The inUse test matters because a killed universe's slot
// keeps its old name.
int32_t FindUniverse(const char* name) {
  const ScriptState& s = scriptState;
  for (int32_t i = 0; i < s.universeCount; ++i)
    if (s.universes[i].inUse && std::strcmp(s.universes[i].name, name) == 0) return i;
  return -1;
}

int32_t AddUniverse(const char* name) {
  ScriptState& s = scriptState;
  if (FindUniverse(name) >= 0) {
    ScriptExceptionf("Universe '%s' already exists!", name);
    return -1;
  }
  // Takes the first free slot, or universeCount when there is none. With slots 0 and 2 in use and
  // 1 free, slot 1 is reused and the count stays 3.
  int32_t slot = 0;
  while (slot < s.universeCount && s.universes[slot].inUse) ++slot;
  if (slot == UNIVERSE_MAX) {
    ScriptException("Too many universes in AddUniverse!");
    return -1;
  }
  Universe& u = s.universes[slot];
  u.inUse = 1;
  CopyName(u.name, name, SCRIPT_NAME_SIZE);
  u.elementCount = 0;
  // Half the width is a 90 degree field of view in CmdSetFOV's formula: a width of 640 gives 320.
  u.projection = static_cast<float>(s.engineWidth) * 0.5f;
  u.depthBuffer = static_cast<uint16_t*>(pmalloc(s.engineWidth * s.engineHeight * 2));
  if (!u.depthBuffer) {
    u.inUse = 0;  // a reused slot must not stay alive without its depth buffer
    ScriptException("Out of mem in AddUniverse!");
    return -1;
  }
  // The count grows only for a slot past the end, and only after the depth buffer was allocated,
  // so a failed call leaves it unchanged.
  if (slot == s.universeCount) ++s.universeCount;
  return slot;
}

int KillUniverse(const char* name) {
  ScriptState& s = scriptState;
  int32_t index = FindUniverse(name);
  if (index < 0) {
    ScriptExceptionf("Universe '%s' to kill not found!", name);
    SuggestName(name, EachUniverseName);
    return 0;
  }
  Universe& u = s.universes[index];
  // Removed entries do not count: a universe can go once each entry left in its list is marked
  // ELEMENT_REMOVED.
  for (int32_t i = 0; i < u.elementCount; ++i) {
    if (u.elements[i].kind != ELEMENT_REMOVED) {
      ScriptExceptionf("Still Elements of type '%s' in Universe '%s' in KillUniverse!",
                       ElementKindName(u.elements[i].kind), u.name);
      return 0;
    }
  }
  pfree(u.depthBuffer);
  u.depthBuffer = nullptr;
  // The slot is only marked free and universeCount does not shrink, so the indices of the other
  // universes stay valid.
  u.inUse = 0;
  return 1;
}

Universe& SelectedUniverse() { return scriptState.universes[scriptState.selectedUniverse]; }

// Slots of removed elements are not reused, so they still count towards ELEMENT_MAX. On failure
// data is not stored, and the caller still has it.
int32_t AppendElement(int32_t kind, void* data) {
  Universe& u = SelectedUniverse();
  if (u.elementCount == ELEMENT_MAX) {
    ScriptException("Too many elements in universe!");
    return -1;
  }
  u.elements[u.elementCount] = Element{kind, data};
  return u.elementCount++;
}

void KillElementUniverse(int32_t universe, int32_t element) {
  ScriptState& s = scriptState;
  if (universe < 0 || universe >= s.universeCount || element < 0 ||
      element >= s.universes[universe].elementCount) {
    ScriptException("Illegal element un KillElementUniverse!");
    return;
  }
  Element& e = s.universes[universe].elements[element];
  if (e.kind != ELEMENT_REMOVED) pfree(e.data);
  // The entry is marked rather than closed up, which keeps later element indices and the order
  // valid. The mark also stops a second call from freeing the data again.
  e.kind = ELEMENT_REMOVED;
  e.data = nullptr;
}

int32_t FindElement(int32_t kind) {
  const Universe& u = SelectedUniverse();
  for (int32_t i = 0; i < u.elementCount; ++i)
    if (u.elements[i].kind == kind) return i;
  return -1;
}

int32_t FindElement(int32_t kind, const char* name) {
  // For kinds without names the name argument is ignored and the first element of the kind is
  // returned.
  if (!KindIsNamed(kind)) return FindElement(kind);
  const char* (*nameOf)(const void*) = scriptState.hooks.elementOps[kind].name;
  if (!nameOf) return -1;
  const Universe& u = SelectedUniverse();
  for (int32_t i = 0; i < u.elementCount; ++i)
    if (u.elements[i].kind == kind && EqualIgnoringCase(nameOf(u.elements[i].data), name)) return i;
  return -1;
}
