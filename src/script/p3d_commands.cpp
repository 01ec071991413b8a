/*
 * Loads, shows, hides and frees P3D object sets, named by their file. p3dRegistry holds the loaded
 * sets in slots, and a shown set is a P3dElement in a universe that refers to its slot by index.
 * LoadP3D must therefore come before ShowP3D, and KillP3D removes the elements before it frees the
 * set. The universe steps and draws elements through the operations registered last; the animation
 * time lies in the element, the set it acts on in the registry.
 */
#include "script/p3d_commands.h"

#include <cstdio>
#include <cstring>

#include "core/stackheap.h"
#include "pd3d/p3d_check.h"
#include "pd3d/pd3d.h"
#include "pd3d/pd3d_state.h"
#include "script/bon_commands.h"
#include "script/check.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/open_objects.h"
#include "script/registry.h"
#include "script/suggest.h"
#include "script/universe.h"

P3dRegistry p3dRegistry;

void P3dRegistryReset() { std::memset(&p3dRegistry, 0, sizeof p3dRegistry); }

int32_t FindP3dSlot(const char* name) { return FindRegistrySlot(p3dRegistry.slots, p3dRegistry.count, name); }

static void CmdLoadP3D(const CommandArguments& args) {
  const char* file = args.text[0];
  if (!Register(file)) return;
  const int32_t slot = TakeRegistrySlot(p3dRegistry.slots, p3dRegistry.count);
  if (slot < 0) {
    ScriptException("Too many pd3d_objects!");
    return;
  }
  P3dSlot& s = p3dRegistry.slots[slot];
  s.inUse = 1;
  std::snprintf(s.name, sizeof s.name, "%s", file);
  if (!ReadP3dFile(&s.set, file)) {
    // The reader's own reason is reported first, since the exception below says "not found"
    // whatever the cause.
    ReportFileFault(file, pd3dState.loadProblem[0] ? pd3dState.loadProblem : "refused by the P3D reader");
    if (!ScriptFileExists(file)) SuggestName(file, EachFileName);
    ScriptExceptionf("File '%s' not found!", file);
  }
}

// Check mode: the set is read with its textures as LoadP3D would, and given back.
static void CheckLoadP3D(const CommandArguments& args) {
  const char* file = args.text[0];
  if (!ScriptFileExists(file)) return;  // the table's file check says so
  const CheckedFile checked{"LoadP3D", file};
  CheckP3dFile(file, CheckFileSink(&checked));
}

// Lets KillElementsOfSlot match an element's data to the slot being killed.
static int32_t SetSlotOf(const void* data) { return static_cast<const P3dElement*>(data)->objectIndex; }

static void CmdKillP3D(const CommandArguments& args) {
  const char* name = args.text[0];
  if (!Unregister(name)) return;
  const int32_t slot = FindP3dSlot(name);
  if (slot < 0) {
    ScriptExceptionf("pd3d_object '%s' to kill not found!", name);
    return;
  }
  // The set is still whole here: the hook, the elements and the bone bindings are dealt with while
  // the slot is valid, and FreeSet comes last.
  if (scriptState.hooks.p3dKilled) scriptState.hooks.p3dKilled(slot);
  KillElementsOfSlot(ELEMENT_P3D, slot, SetSlotOf);  // a killed set is never stepped or drawn
  UnbindBoneSetsOf(&p3dRegistry.slots[slot].set);
  p3dRegistry.slots[slot].inUse = 0;
  FreeSet(&p3dRegistry.slots[slot].set);
}

static void CmdShowP3D(const CommandArguments& args) {
  const char* name = args.text[0];
  const int32_t slot = FindP3dSlot(name);
  if (slot < 0) {
    ScriptExceptionf("pd3d_object '%s' to show not found!", name);
    return;
  }
  if (FindElement(ELEMENT_P3D, name) >= 0) {
    ScriptExceptionf("pd3d_object '%s' already shown in universe!", name);
    return;
  }
  P3dElement* element = static_cast<P3dElement*>(pmalloc(sizeof(P3dElement)));
  if (!element) {
    ScriptException("Out of mem!");
    return;
  }
  *element = P3dElement{0.0f, 0.0f, 0.0f, 0, slot};
  // Once appended, the element is left to the universe; if it is refused, it must be freed here.
  if (AppendElement(ELEMENT_P3D, element) < 0) pfree(element);
}

static void CmdHideP3D(const CommandArguments& args) {
  const char* name = args.text[0];
  if (FindP3dSlot(name) < 0) {
    ScriptExceptionf("pd3d_object '%s' to hide not found!", name);
    return;
  }
  const int32_t element = FindElement(ELEMENT_P3D, name);
  if (element < 0) {
    ScriptExceptionf("pd3d_object '%s' to hide not shown in universe!", name);
    return;
  }
  KillElementUniverse(scriptState.selectedUniverse, element);
}

static void StepP3dElement(int32_t, void* data) {
  P3dElement& element = *static_cast<P3dElement*>(data);
  // The index is tested before it is used on the slot array. A step that fails this or a later
  // test returns early and leaves the element's time unchanged.
  if (element.objectIndex < 0 || element.objectIndex >= P3D_REGISTRY_SLOTS) {
    ScriptException("out of rang in move_p3d");
    return;
  }
  P3dSlot& slot = p3dRegistry.slots[element.objectIndex];
  if (!slot.inUse) {
    ScriptExceptionf("error in move_P3D. %s ?", slot.name);
    return;
  }
  const int32_t count = ObjectCount(slot.set);
  if (count > 100) {
    ScriptException("too many objects in move_P3D!");
    return;
  }
  StepSet(&slot.set, element.time, element.endTime != 0.0f);
  // Time advances after the step: time 10 with speed 0.5 steps the set at 10 and leaves 10.5. An
  // element made by ShowP3D starts with zeros, so its time stands still until playing is set.
  if (element.playing) element.time += element.speed;
}

static void DrawP3dElement(int32_t universe, void* data) {
  const P3dElement& element = *static_cast<const P3dElement*>(data);
  P3dSlot& slot = p3dRegistry.slots[element.objectIndex];
  if (!slot.inUse) return;
  // With an end time the set is drawn at the element's time through the universe's camera; without
  // one it is transformed and drawn as it stands.
  if (element.endTime > 0.0f) {
    DrawSetAnimated(scriptState.targetFrame, slot.set, element.time, scriptState.universes[universe].camera);
    return;
  }
  TransformSet(&slot.set);
  DrawSet(scriptState.targetFrame, &slot.set);
}

static const char* P3dElementName(const void* data) {
  return p3dRegistry.slots[static_cast<const P3dElement*>(data)->objectIndex].name;
}

void RegisterP3dCommands() {
  RegisterCommandHandler("LoadP3D", CmdLoadP3D);
  RegisterCommandCheck("LoadP3D", CheckLoadP3D);
  RegisterCommandHandler("KillP3D", CmdKillP3D);
  RegisterCommandHandler("ShowP3D", CmdShowP3D);
  RegisterCommandHandler("HideP3D", CmdHideP3D);
  // These functions cast the element's data to P3dElement, so they fit ELEMENT_P3D, for which
  // ShowP3D allocates that type.
  SetElementOps(ELEMENT_P3D,
                ElementOps{.step = StepP3dElement, .draw = DrawP3dElement, .name = P3dElementName});
}
