/*
 * Loads bone sets and bone animations into boneRegistry, plays animations as elements of the
 * selected universe and poses the bones from them. A script has to load the object set first, then
 * a bone set on it, then an animation on that bone set; the later ones refer to the earlier ones
 * by slot number or pointer. StartAnm appends an element holding a time, the step operation moves
 * that time on, and the animate operation evaluates the animation at it. Killing a bone set or its
 * object set removes the playing elements that depend on it and leaves the animations unbound,
 * which BoundBones detects.
 */
#include "script/bon_commands.h"

#include <cstdio>
#include <cstring>

#include "core/stackheap.h"
#include "pd3d/pd3d_state.h"
#include "script/check.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/open_objects.h"
#include "script/p3d_commands.h"
#include "script/registry.h"
#include "script/suggest.h"
#include "script/universe.h"

BoneRegistry boneRegistry;

// Zeroing frees no bone set or animation; pointers still held in the slots are dropped.
void BoneRegistryReset() { std::memset(&boneRegistry, 0, sizeof boneRegistry); }

namespace {

int32_t FindBon(const char* name) { return FindRegistrySlot(boneRegistry.bon, boneRegistry.bonCount, name); }
int32_t FindAnm(const char* name) { return FindRegistrySlot(boneRegistry.anm, boneRegistry.anmCount, name); }

int32_t AnmSlotOf(const void* data) { return static_cast<const AnmElement*>(data)->anmIndex; }

// The bone set an animation poses, or null when it is unbound: its bone set
// was killed, or the object set that bone set deformed.
BoneSet* BoundBones(const AnmSlot& slot) {
  if (slot.bonIndex < 0) return nullptr;
  BoneSet* bones = boneRegistry.bon[slot.bonIndex].bones;
  return bones && bones->set ? bones : nullptr;
}

// Evaluates the animation at the element's time into its bone set, then applies that to the object
// set. An unbound or unloaded animation is skipped without a report, as this also runs from the
// animate operation.
void Pose(const AnmElement& element) {
  const AnmSlot& slot = boneRegistry.anm[element.anmIndex];
  BoneSet* bones = BoundBones(slot);
  if (!bones || !slot.anim) return;
  EvalBoneAnim(*bones, *slot.anim, element.time);
  PoseBoneSet(*bones);
}

// Removes, in every universe, the elements of the animations bound to bone set b.
void KillElementsOfBones(int32_t b) {
  for (int32_t a = 0; a < boneRegistry.anmCount; ++a)
    if (boneRegistry.anm[a].inUse && boneRegistry.anm[a].bonIndex == b)
      KillElementsOfSlot(ELEMENT_ANM, a, AnmSlotOf);
}

void CmdLoadBon(const CommandArguments& args) {
  const char* file = args.text[0];
  const char* objectName = args.text[1];
  if (!Register(file)) return;
  const int32_t index = TakeRegistrySlot(boneRegistry.bon, boneRegistry.bonCount);
  if (index < 0) return ScriptException("Too many bon_objects!");
  BonSlot& slot = boneRegistry.bon[index];
  // The slot is taken and named before anything can fail, with bones null until the allocation
  // succeeds. Code that reads a slot in use must therefore expect a null bones pointer.
  slot.inUse = 1;
  slot.bones = nullptr;
  std::snprintf(slot.name, sizeof slot.name, "%s", file);
  const int32_t set = FindP3dSlot(objectName);
  if (set < 0) return ScriptExceptionf("Add_Bon_object: '%s' not found!", objectName);
  slot.bones = static_cast<BoneSet*>(pmalloc(sizeof(BoneSet)));
  if (!slot.bones) return ScriptException("Add_bon_object: Out of mem!");
  LoadBoneSet(*slot.bones, p3dRegistry.slots[set].set, file);
  // A bone count of -1 is how the loader signals failure, and pd3dState.loadProblem then carries
  // the reason.
  if (slot.bones->boneCount == -1) {
    ReportFileFault(file, pd3dState.loadProblem);
    if (!ScriptFileExists(file)) SuggestName(file, EachFileName);
    return ScriptExceptionf("Error loading '%s'!", file);
  }
  BindBoneSet(*slot.bones);
}

void CmdKillBon(const CommandArguments& args) {
  const char* name = args.text[0];
  const int32_t index = FindBon(name);
  if (index < 0) return ScriptExceptionf("bon_object '%s' to kill not found!", name);
  // The elements go first, since they are found through the bonIndex that the next loop clears.
  KillElementsOfBones(index);
  // Without this, an animation would keep the slot number and seem bound to whichever bone set
  // takes the slot next.
  for (int32_t a = 0; a < boneRegistry.anmCount; ++a)
    if (boneRegistry.anm[a].bonIndex == index) boneRegistry.anm[a].bonIndex = -1;
  BonSlot& slot = boneRegistry.bon[index];
  slot.inUse = 0;
  // Null when LoadBon stopped before allocating, for example because its object set was not found.
  if (slot.bones) {
    FreeBoneSet(*slot.bones);
    pfree(slot.bones);
    slot.bones = nullptr;
  }
  Unregister(name);
}

void CmdLoadAnm(const CommandArguments& args) {
  const char* file = args.text[0];
  const char* boneSetName = args.text[1];
  if (!Register(file)) return;
  const int32_t index = TakeRegistrySlot(boneRegistry.anm, boneRegistry.anmCount);
  if (index < 0) return ScriptException("Too many anm_objects!");
  AnmSlot& slot = boneRegistry.anm[index];
  slot.inUse = 1;
  slot.anim = nullptr;
  // Stays -1 until the file has been read, so an animation whose load failed counts as unbound and
  // StartAnm refuses it.
  slot.bonIndex = -1;
  std::snprintf(slot.name, sizeof slot.name, "%s", file);
  const int32_t bon = FindBon(boneSetName);
  if (bon < 0) return ScriptExceptionf("Add_Anm_object: Bone '%s' not found!", boneSetName);
  BoneSet* bones = boneRegistry.bon[bon].bones;
  // A bone set slot whose own load stopped early has no bones to read against, and ends in the
  // same error as an unreadable file.
  slot.anim = bones ? LoadBoneAnim(*bones, file) : nullptr;
  if (!slot.anim) {
    ReportFileFault(file, pd3dState.loadProblem[0] ? pd3dState.loadProblem : "cannot be opened");
    if (!ScriptFileExists(file)) SuggestName(file, EachFileName);
    return ScriptExceptionf("Add_Anm_object: File '%s' not found!", file);
  }
  slot.bonIndex = bon;
  BindBoneAnim(*bones, *slot.anim);
}

void CmdKillAnm(const CommandArguments& args) {
  const char* name = args.text[0];
  const int32_t index = FindAnm(name);
  if (index < 0) return ScriptExceptionf("anm_object '%s' to kill not found!", name);
  // Elements refer to the animation by slot number, so they leave every universe before the slot
  // is released and the animation freed.
  KillElementsOfSlot(ELEMENT_ANM, index, AnmSlotOf);
  AnmSlot& slot = boneRegistry.anm[index];
  slot.inUse = 0;
  FreeBoneAnim(slot.anim);
  slot.anim = nullptr;
  slot.bonIndex = -1;
  Unregister(name);
}

void CmdStartAnm(const CommandArguments& args) {
  const char* name = args.text[0];
  if (FindElement(ELEMENT_ANM, name) >= 0)
    return ScriptExceptionf("StartAnm: '%s' already playing in universe!", name);
  const int32_t index = FindAnm(name);
  if (index < 0) return ScriptExceptionf("StartAnm '%s' not found!", name);
  if (!BoundBones(boneRegistry.anm[index])) return ScriptExceptionf("StartAnm: '%s' has no bone set!", name);
  // The element starts at time 0 and playing. Its speed is the script's number times
  // ANM_SPEED_FACTOR: an argument of 2 gives 0.6 time units per step, so the time is 6 after ten
  // steps.
  AnmElement* element = static_cast<AnmElement*>(pmalloc(sizeof(AnmElement)));
  if (!element) return ScriptException("StartAnm: Out of mem!");
  *element = AnmElement{static_cast<float>(args.number[1] * ANM_SPEED_FACTOR), 0.0f, 1, index};
  // Once appended the element belongs to the universe; on failure it is still owned here and has
  // to be freed.
  if (AppendElement(ELEMENT_ANM, element) < 0) pfree(element);
}

// The selected universe's ANM element of that name, or -1 after "<command>: No ANM playing in universe!".
int32_t PlayingElement(const char* command, const char* name) {
  const int32_t index = FindElement(ELEMENT_ANM, name);
  if (index < 0) ScriptExceptionf("%s: No ANM playing in universe!", command);
  return index;
}

// The index must be a valid one in the selected universe, as PlayingElement returns when it is not
// negative.
AnmElement& ElementAt(int32_t index) {
  return *static_cast<AnmElement*>(SelectedUniverse().elements[index].data);
}

void CmdStopAnm(const CommandArguments& args) {
  const char* name = args.text[0];
  const int32_t index = PlayingElement("StopAnm", name);
  if (index < 0) return;
  AnmElement& element = ElementAt(index);
  if (!element.playing) return ScriptExceptionf("StopAnm: '%s' not playing!", name);
  // Posed once more before removal, so the bones rest at the element's latest time even if it was
  // stepped after the last animate call.
  Pose(element);
  element.playing = 0;
  KillElementUniverse(scriptState.selectedUniverse, index);
}

void CmdFeedAnm(const CommandArguments& args) {
  const char* name = args.text[0];
  const int32_t index = PlayingElement("FeedAnm", name);
  if (index < 0) return;
  AnmElement& element = ElementAt(index);
  if (!BoundBones(boneRegistry.anm[element.anmIndex]))
    return ScriptExceptionf("FeedAnm: '%s' has no bone set!", name);
  // Sets the time outright, unscaled by ANM_SPEED_FACTOR, and poses at once. The element keeps
  // playing, so later steps go on from the new time.
  element.time = args.number[1];
  Pose(element);
}

// Moves only the time and leaves the bones alone; AnimateAnmElement does the posing. The time is
// not wrapped or limited here.
void StepAnmElement(int32_t, void* data) {
  AnmElement& element = *static_cast<AnmElement*>(data);
  if (element.playing) element.time += element.speed;
}

void AnimateAnmElement(int32_t, void* data) {
  const AnmElement& element = *static_cast<const AnmElement*>(data);
  if (element.playing) Pose(element);
}

const char* AnmElementName(const void* data) { return boneRegistry.anm[AnmSlotOf(data)].name; }

}  // namespace

// The bone set stays loaded and its animations keep their bonIndex. With set null, BoundBones
// returns null for them, so nothing poses through the dead object set and StartAnm and FeedAnm
// report an error.
void UnbindBoneSetsOf(const pd3d_object* set) {
  for (int32_t b = 0; b < boneRegistry.bonCount; ++b) {
    BonSlot& slot = boneRegistry.bon[b];
    if (!slot.inUse || !slot.bones || slot.bones->set != set) continue;
    KillElementsOfBones(b);
    slot.bones->set = nullptr;
  }
}

void RegisterBonCommands() {
  RegisterCommandHandler("LoadBon", CmdLoadBon);
  RegisterCommandHandler("KillBon", CmdKillBon);
  RegisterCommandHandler("LoadAnm", CmdLoadAnm);
  RegisterCommandHandler("KillAnm", CmdKillAnm);
  RegisterCommandHandler("StartAnm", CmdStartAnm);
  RegisterCommandHandler("StopAnm", CmdStopAnm);
  RegisterCommandHandler("FeedAnm", CmdFeedAnm);
  RegisterBonChecks();
  SetElementOps(ELEMENT_ANM,
                ElementOps{.step = StepAnmElement, .animate = AnimateAnmElement, .name = AnmElementName});
}
