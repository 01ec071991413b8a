/*
 * Plays camera paths: a script loads a path into a registry slot, starts it as the selected
 * universe's one PKF element, and that element's time drives the universe's camera. Stepping only
 * advances the time, and the animate pass before drawing turns it into a camera, while StopPKF and
 * FeedPKF write the camera at once. Elements name their path by slot index, not by pointer, so a
 * slot may be freed only after the elements using it are gone.
 */
#include "script/pkf_commands.h"

#include <cstdio>
#include <cstring>

#include "core/stackheap.h"
#include "pd3d/pd3d_state.h"
#include "script/check.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/open_objects.h"
#include "script/registry.h"
#include "script/suggest.h"
#include "script/universe.h"

PkfRegistry pkfRegistry;

// All zeros is the empty registry: no slot in use and a count of 0, so the next load takes slot 0.
void PkfRegistryReset() { std::memset(&pkfRegistry, 0, sizeof pkfRegistry); }

int32_t FindPkfSlot(const char* name) { return FindRegistrySlot(pkfRegistry.slots, pkfRegistry.count, name); }

namespace {

// Speeds of sets and camera paths are given per fifth of a time unit.
constexpr double SPEED_FACTOR = 0.2;

// The selected universe's PKF element, or null after "No PKF playing in universe!".
PkfElement* PlayingElement() {
  const int32_t index = FindElement(ELEMENT_PKF);
  if (index < 0) {
    ScriptException("No PKF playing in universe!");
    return nullptr;
  }
  return static_cast<PkfElement*>(SelectedUniverse().elements[index].data);
}

void EvaluateInto(float* camera, const PkfElement& element) {
  EvalPkfCamera(pkfRegistry.slots[element.pkfIndex].path, element.time, camera);
}

void CmdLoadPKF(const CommandArguments& args) {
  const char* file = args.text[0];
  // Names must stay unique because StartPKF and KillPKF look a path up by name and take the first
  // match.
  if (FindPkfSlot(file) >= 0) return ScriptException("PKF already loaded!");
  if (!Register(file)) return;
  const int32_t slot = TakeRegistrySlot(pkfRegistry.slots, pkfRegistry.count);
  if (slot < 0) return ScriptException("Too many PKF loaded!");
  PkfSlot& s = pkfRegistry.slots[slot];
  // The path is read straight into the slot, but inUse is set only on success, so after a failed
  // read the next load finds the same slot free.
  if (!ReadPkfFile(&s.path, file)) {
    if (!ScriptFileExists(file))
      ReportMissingFile(file);
    else
      ReportFileFault(file, pd3dState.loadProblem);
    return ScriptExceptionf("error loading '%s'!", file);
  }
  s.inUse = 1;
  std::snprintf(s.name, sizeof s.name, "%s", file);
}

// Starting while a path already plays reuses the universe's record, which keeps it to one PKF
// element. Time restarts at 0, and a script speed of 5 becomes 5 * 0.2 = 1.0 time unit per step.
void CmdStartPKF(const CommandArguments& args) {
  const int32_t slot = FindPkfSlot(args.text[0]);
  if (slot < 0) return ScriptException("PKF not loaded in StartPKF!");
  PkfElement* element = nullptr;
  const int32_t index = FindElement(ELEMENT_PKF);
  if (index >= 0) {
    element = static_cast<PkfElement*>(SelectedUniverse().elements[index].data);
  } else {
    element = static_cast<PkfElement*>(pmalloc(sizeof(PkfElement)));
    if (!element) return ScriptException("Out of mem in StartPKF!");
    // The record belongs to this function until AppendElement accepts it, so a refusal must free
    // it here.
    if (AppendElement(ELEMENT_PKF, element) < 0) return pfree(element);
  }
  *element = PkfElement{1, 0.0f, static_cast<float>(args.number[1] * SPEED_FACTOR), slot};
}

void CmdStopPKF(const CommandArguments&) {
  PkfElement* element = PlayingElement();
  if (!element) return;
  // Fixes the camera at the path's current time. This has to come before the kill, which takes
  // away the element being read.
  EvaluateInto(SelectedUniverse().camera, *element);
  KillElementUniverse(scriptState.selectedUniverse, FindElement(ELEMENT_PKF));
}

// The time is absolute, not an offset. Evaluating here moves the camera without waiting for the
// next animate pass, and playing goes on from the new time.
void CmdFeedPKF(const CommandArguments& args) {
  PkfElement* element = PlayingElement();
  if (!element) return;
  element->time = args.number[0];
  EvaluateInto(SelectedUniverse().camera, *element);
}

void CmdSpeedPKF(const CommandArguments& args) {
  if (PkfElement* element = PlayingElement())
    element->speed = static_cast<float>(args.number[0] * SPEED_FACTOR);
}

int32_t PathSlotOf(const void* data) { return static_cast<const PkfElement*>(data)->pkfIndex; }

void CmdKillPKF(const CommandArguments& args) {
  const char* name = args.text[0];
  const int32_t slot = FindPkfSlot(name);
  if (slot < 0) return ScriptException("PKF not loaded in KillPKF!");
  if (!Unregister(name)) return;
  // Elements go first in all universes, not just the selected one. One left behind would evaluate
  // whatever path is loaded into this slot next.
  KillElementsOfSlot(ELEMENT_PKF, slot, PathSlotOf);
  pkfRegistry.slots[slot].inUse = 0;
}

void StepPkfElement(int32_t, void* data) {
  PkfElement& element = *static_cast<PkfElement*>(data);
  if (element.playing) element.time += element.speed;
}

// Writes to the universe being animated, which need not be the selected one.
void AnimatePkfElement(int32_t universe, void* data) {
  const PkfElement& element = *static_cast<const PkfElement*>(data);
  if (element.playing) EvaluateInto(scriptState.universes[universe].camera, element);
}

// Check mode: a file that exists but that LoadPKF would refuse (the reader
// prints why). A missing file is reported by the table's own file check.
void CheckLoadPKF(const CommandArguments& args) {
  const char* file = args.text[0];
  if (!ScriptFileExists(file)) return;
  // Reads into a scratch record so that checking takes no registry slot.
  PkfAnim* scratch = static_cast<PkfAnim*>(pmalloc(sizeof(PkfAnim)));
  if (!scratch) return;
  if (!ReadPkfFile(scratch, file))
    CheckProblem("LoadPKF: '%s' is no camera path the show can read (%s)!", file, pd3dState.loadProblem);
  pfree(scratch);
}

}  // namespace

void RegisterPkfCommands() {
  RegisterCommandHandler("LoadPKF", CmdLoadPKF);
  RegisterCommandHandler("StartPKF", CmdStartPKF);
  RegisterCommandHandler("StopPKF", CmdStopPKF);
  RegisterCommandHandler("FeedPKF", CmdFeedPKF);
  RegisterCommandHandler("SpeedPKF", CmdSpeedPKF);
  RegisterCommandHandler("KillPKF", CmdKillPKF);
  RegisterCommandCheck("LoadPKF", CheckLoadPKF);
  SetElementOps(ELEMENT_PKF, ElementOps{.step = StepPkfElement, .animate = AnimatePkfElement});
}
