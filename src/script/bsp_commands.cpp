/*
 * Loads a single map, shows or hides it per universe, frees it and chooses its light scale, with
 * check-mode tests for two of the commands. bspRegistry.loaded gates the others, so LoadBSP has to
 * come before ShowBSP, and ShowBSP before HideBSP. Showing appends an element to the selected
 * universe, and the draw operation renders the map for it with that universe's camera. All
 * universes share the one map, so killing it removes its elements everywhere.
 */
#include "script/bsp_commands.h"

#include <cstdio>
#include <cstring>

#include "bsp/bsp_loader.h"
#include "bsp/draw_bsp.h"
#include "bsp/dynamic_light.h"
#include "core/fatal.h"
#include "core/stackheap.h"
#include "script/check.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/open_objects.h"
#include "script/registry.h"
#include "script/suggest.h"
#include "script/universe.h"

BspRegistry bspRegistry;

void BspRegistryReset() { std::memset(&bspRegistry, 0, sizeof bspRegistry); }

namespace {

void CmdLoadBSP(const CommandArguments& args) {
  const char* file = args.text[0];
  if (bspRegistry.loaded) {
    ScriptException("BSP already loaded!");
    return;
  }
  if (ReadBspFile(file) != BSP_LOADED) {
    if (!ScriptFileExists(file)) ReportMissingFile(file);
    ScriptExceptionf("error loading '%s'!", file);
    return;
  }
  // The name is kept because KillBSP takes no argument and unregisters the map by it.
  std::snprintf(bspRegistry.name, sizeof bspRegistry.name, "%s", file);
  if (!Register(file)) return;
  bspRegistry.loaded = 1;
}

void CmdShowBSP(const CommandArguments&) {
  if (!bspRegistry.loaded) {
    ScriptException("ShowBSP: BSP not loaded!");
    return;
  }
  // A universe holds at most one map element, so a second ShowBSP is refused rather than drawing
  // the map twice.
  if (FindElement(ELEMENT_BSP) >= 0) {
    ScriptException("ShowBSP: BSP already shown in universe!");
    return;
  }
  BspElement* element = static_cast<BspElement*>(pmalloc(sizeof(BspElement)));
  if (!element) {
    ScriptException("Out of mem in ShowBSP!");
    return;
  }
  element->shown = 1;
  // The universe owns the element once it is appended; a negative result leaves it to be freed
  // here.
  if (AppendElement(ELEMENT_BSP, element) < 0) pfree(element);
}

void CmdHideBSP(const CommandArguments&) {
  if (!bspRegistry.loaded) {
    ScriptException("HideBSP: BSP not loaded!");
    return;
  }
  const int32_t index = FindElement(ELEMENT_BSP);
  if (index < 0) {
    ScriptException("HideBSP: No BSP loaded in universe!");
    return;
  }
  static_cast<BspElement*>(SelectedUniverse().elements[index].data)->shown = 0;
  KillElementUniverse(scriptState.selectedUniverse, index);
}

// Every BSP element shows the one map.
int32_t MapOf(const void*) { return 0; }

void CmdKillBSP(const CommandArguments&) {
  if (!bspRegistry.loaded) {
    ScriptException("KillBSP:  not loaded!");
    return;
  }
  // When the name cannot be unregistered the map stays loaded and shown.
  if (!Unregister(bspRegistry.name)) return;
  // A killed map is never drawn: its elements leave every universe first.
  KillElementsOfSlot(ELEMENT_BSP, 0, MapOf);
  bspRegistry.loaded = 0;
  FreeBsp();
}

// The six camera values are passed negated: a camera whose first value is 10 draws the map with
// -10 there.
void DrawBspElement(int32_t universe, void* data) {
  if (!static_cast<const BspElement*>(data)->shown || !bspRegistry.loaded) return;
  const float* c = scriptState.universes[universe].camera;
  DrawBsp(scriptState.targetFrame, -c[0], -c[1], -c[2], -c[3], -c[4], -c[5]);
}

// SetBSPLight(quake) or SetBSPLight(engine): the light scale of the map loaded
// and of the ones loaded after it; null for any other word.
const BspLight* LightNamed(const char* word) {
  // Static, so the returned pointers stay valid after the call.
  static constexpr BspLight QUAKE = BspLight::QUAKE, ENGINE = BspLight::ENGINE;
  if (std::strcmp(word, "quake") == 0) return &QUAKE;
  if (std::strcmp(word, "engine") == 0) return &ENGINE;
  return nullptr;
}

void CmdSetBSPLight(const CommandArguments& args) {
  const BspLight* light = LightNamed(args.text[0]);
  if (!light) {
    ScriptExceptionf("SetBSPLight: '%s' is neither quake nor engine!", args.text[0]);
    return;
  }
  SetBspLight(*light);
}

// Uses the same lookup as the command, so check mode accepts exactly the words the command does;
// case matters.
void CheckSetBSPLight(const CommandArguments& args) {
  if (!LightNamed(args.text[0])) CheckProblem("SetBSPLight: '%s' is neither quake nor engine!", args.text[0]);
}

// Check mode: the map and "palette.lmp" are read as LoadBSP would, and given back.
char checkReport[256];
// The text inside the engine exception's brackets.
void KeepReport(const char* message) {
  // Takes the text from the first opening bracket to the last closing one, so inner brackets
  // survive: "x [a[1] bad] y" gives "a[1] bad". A message without such a pair leaves checkReport
  // as it was.
  const char* open = message ? std::strchr(message, '[') : nullptr;
  const char* close = open ? std::strrchr(open, ']') : nullptr;
  if (!close) return;
  std::snprintf(checkReport, sizeof checkReport, "%.*s", static_cast<int>(close - open - 1), open + 1);
}

void CheckLoadBSP(const CommandArguments& args) {
  const char* file = args.text[0];
  // The read fills the global bspWorld and FreeBsp empties it, so checking while a map is loaded
  // would destroy that map.
  if (!ScriptFileExists(file) || bspWorld.loaded) return;
  // Cleared so that a reason kept from an earlier file is not reported for this one.
  checkReport[0] = 0;
  // KeepReport is installed only around the read, to catch the reason of a fatal error. The
  // previous handler and the quiet flag are put back before the result is looked at, so each
  // outcome leaves them restored.
  const FatalExitHandler previous = SetFatalExitHandler(KeepReport);
  bspWorld.quiet = 1;
  const int result = ReadBspFile(file);
  bspWorld.quiet = 0;
  SetFatalExitHandler(previous);
  if (result == BSP_LOADED) {
    FreeBsp();
    return;
  }
  // The most specific reason wins: a caught message first, then the wrong version, then the
  // loader's refusal text. With none of these, memory is given as the cause.
  if (checkReport[0])
    CheckProblem("'%s' cannot be loaded: %s", file, checkReport);
  else if (result == BSP_WRONG_VERSION)
    CheckProblem("'%s' is no Quake-1 map of version 29 (0x1D)!", file);
  else
    CheckProblem("'%s' cannot be loaded: %s", file, bspWorld.refusal[0] ? bspWorld.refusal : "out of memory");
}

}  // namespace

void RegisterBspCommands() {
  RegisterCommandHandler("LoadBSP", CmdLoadBSP);
  RegisterCommandHandler("ShowBSP", CmdShowBSP);
  RegisterCommandHandler("HideBSP", CmdHideBSP);
  RegisterCommandHandler("KillBSP", CmdKillBSP);
  RegisterCommandHandler("SetBSPLight", CmdSetBSPLight);
  RegisterCommandCheck("SetBSPLight", CheckSetBSPLight);
  RegisterCommandCheck("LoadBSP", CheckLoadBSP);
  SetElementOps(ELEMENT_BSP, ElementOps{.draw = DrawBspElement});
  InstallWorldLight();  // SUN objects light the map
}
