// StartP3D, StopP3D and FeedP3D: the key animation of a shown set.

#include "script/p3d_play_commands.h"

#include "pd3d/transform_chain.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/p3d_commands.h"
#include "script/universe.h"

namespace {

// Speeds of sets and camera paths are given per fifth of a time unit.
constexpr double SPEED_FACTOR = 0.2;

// The set's element in the selected universe, or null after the script
// exception naming what is missing ("... to <verb> not found!" or
// "... to <shownVerb> not shown in universe!").
P3dElement* ElementOf(const char* name, const char* verb, const char* shownVerb) {
  if (FindP3dSlot(name) < 0) {
    ScriptExceptionf("pd3d_object '%s' to %s not found!", name, verb);
    return nullptr;
  }
  const int32_t index = FindElement(ELEMENT_P3D, name);
  if (index < 0) {
    ScriptExceptionf("pd3d_object '%s' to %s not shown in universe!", name, shownVerb);
    return nullptr;
  }
  return static_cast<P3dElement*>(SelectedUniverse().elements[index].data);
}

// The tracks are prepared afresh at every start; the time goes on from
// where it was (FeedP3D may have set it).
void CmdStartP3D(const CommandArguments& args) {
  P3dElement* element = ElementOf(args.text[0], "start", "play");
  if (!element) return;
  element->speed = static_cast<float>(args.number[1] * SPEED_FACTOR);
  element->playing = 1;
  element->endTime = 0.0f;
  pd3d_object& set = p3dRegistry.slots[element->objectIndex].set;
  for (int32_t i = 0; i < ObjectCount(set); ++i) {
    PrepareObjectTracks(set.objects[i]);
    const float end = ObjectEndTime(set.objects[i]);
    if (end > element->endTime) element->endTime = end;
  }
}

void CmdStopP3D(const CommandArguments& args) {
  P3dElement* element = ElementOf(args.text[0], "stop", "stop");
  if (!element) return;
  if (!element->playing) return ScriptExceptionf("(StopP3D) pd3d_object '%s' not playing!", args.text[0]);
  element->playing = 0;
}

void CmdFeedP3D(const CommandArguments& args) {
  if (P3dElement* element = ElementOf(args.text[0], "feed", "feed")) element->time = args.number[1];
}

}  // namespace

void RegisterP3dPlayCommands() {
  RegisterCommandHandler("StartP3D", CmdStartP3D);
  RegisterCommandHandler("StopP3D", CmdStopP3D);
  RegisterCommandHandler("FeedP3D", CmdFeedP3D);
}
