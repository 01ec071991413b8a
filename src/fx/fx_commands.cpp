// FxInit, FxOn, FxOff, FxKill and the FX element operations.

#include <cstring>

#include "core/stackheap.h"
#include "fx/fx.h"
#include "fx/fx_check.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/open_objects.h"
#include "script/suggest.h"
#include "script/universe.h"

// Indexed by table row, except drawing, which is indexed by universe. Static storage starts as all
// zeros, which means drawing disabled, so FxStateReset has to run before an effect can draw.
FxState fxState;

namespace {

// The type named by the command's first argument, or -1 after the script
// exception for an unknown name.
int32_t LookUp(const CommandArguments& args) {
  const char* name = args.text[0];
  const int32_t type = FindFxType(name);
  if (type < 0) {
    ScriptExceptionf("Unknown FX '%s'!", name);
    SuggestName(name, EachEffectName);
    return -1;
  }
  return type;
}

// The type must be a valid row: callers return on the -1 from LookUp before coming here.
const FxOps& OpsOf(int32_t type) { return *FxTypes()[type].ops; }

// 1 when the count meets what the operation expects, else the script exception.
int CountMatches(int32_t type, int32_t expected, const char* form, const CommandArguments& args) {
  if (expected == 0 || args.count == expected) return 1;
  ScriptExceptionf("Wrong number of arguments in FX '%s'", FxTypes()[type].name);
  if (form) ScriptHint("the form is %s", form);
  return 0;
}

// Runs off, frees the data block and removes the element.
void SwitchOff(int32_t universe, int32_t element) {
  // The off operation runs while its block is still allocated, then the block is freed and its
  // pointer cleared, so the element never carries a dangling pointer into its removal. The
  // FxInstance record is not freed here.
  auto* instance = static_cast<FxInstance*>(scriptState.universes[universe].elements[element].data);
  const FxOps& ops = OpsOf(instance->type);
  if (ops.off) ops.off(instance->block);
  if (instance->block) pfree(instance->block);
  instance->block = nullptr;
  KillElementUniverse(universe, element);
}

void CmdFxInit(const CommandArguments& args) {
  const int32_t type = LookUp(args);
  if (type < 0) return;
  const char* name = FxTypes()[type].name;
  // A second FxInit without an FxKill between them is refused before init can run again over state
  // already set up.
  if (fxState.open[type]) {
    ScriptExceptionf("FxInit: FX '%s' already open!", name);
    return;
  }
  const FxOps& ops = OpsOf(type);
  if (ops.init) {
    if (!CountMatches(type, ops.initArgs, ops.initForm, args)) return;
    ops.init(args);
    // An init operation returns nothing, so the terminate flag is how its failure shows. The type
    // then stays closed, and both FxOn and FxKill go on refusing it if it has an init.
    if (scriptState.terminate) return;
  }
  fxState.open[type] = 1;
  Register(name);
}

void CmdFxOn(const CommandArguments& args) {
  const int32_t type = LookUp(args);
  if (type < 0) return;
  const FxOps& ops = OpsOf(type);
  // Only types with an init operation need FxInit first; "glanz", which has none, can be switched
  // on directly.
  if (ops.init && !fxState.open[type]) {
    ScriptExceptionf("FxOn: FX '%s' not initialized!", FxTypes()[type].name);
    return;
  }
  auto* instance = static_cast<FxInstance*>(pmalloc(sizeof(FxInstance)));
  if (!instance) {
    ScriptException("Out of mem in FxOn!");
    return;
  }
  instance->type = type;
  // Cleared before the append, so the element list never holds a record with an undefined block
  // pointer. It stays null for types whose instanceSize is 0.
  instance->block = nullptr;
  if (AppendElement(ELEMENT_FX, instance) < 0) {
    pfree(instance);  // not appended: nothing else owns it
    return;
  }
  if (ops.instanceSize > 0) {
    instance->block = pmalloc(ops.instanceSize);
    if (!instance->block) {
      ScriptException("Out of mem in FxOn!");
      return;
    }
    // Effects may rely on a zeroed block, so on only has to fill in what differs from zero.
    std::memset(instance->block, 0, static_cast<size_t>(ops.instanceSize));
  }
  if (!CountMatches(type, ops.onArgs, ops.onForm, args)) return;
  if (ops.on) ops.on(instance->block, args);
}

void CmdFxOff(const CommandArguments& args) {
  const int32_t type = LookUp(args);
  if (type < 0) return;
  const char* name = FxTypes()[type].name;
  const int32_t universe = scriptState.selectedUniverse;
  int32_t element = FindElement(ELEMENT_FX, name);
  if (element < 0) {
    ScriptException("Fx not on in universe!");
    return;
  }
  // One universe can hold several instances of a type, and all of them go. The search is repeated
  // after each removal instead of reusing an old index, and an exception raised on the way ends
  // the loop.
  while (element >= 0 && !scriptState.terminate) {
    SwitchOff(universe, element);
    element = FindElement(ELEMENT_FX, name);
  }
}

}  // namespace

// Covers every universe in use, not just the selected one. The key is passed through to matches
// unread, and matches must accept a null block for types whose instanceSize is 0.
void SwitchOffInstances(int32_t type, bool (*matches)(const void* block, int32_t key), int32_t key) {
  ScriptState& s = scriptState;
  for (int32_t u = 0; u < s.universeCount; ++u) {
    const Universe& universe = s.universes[u];
    if (!universe.inUse) continue;
    for (int32_t e = 0; e < universe.elementCount && !s.terminate; ++e) {
      const Element& element = universe.elements[e];
      if (element.kind != ELEMENT_FX) continue;
      const auto* instance = static_cast<const FxInstance*>(element.data);
      if (instance->type == type && (!matches || matches(instance->block, key))) SwitchOff(u, e);
    }
  }
}

namespace {

void CmdFxKill(const CommandArguments& args) {
  const int32_t type = LookUp(args);
  if (type < 0) return;
  const char* name = FxTypes()[type].name;
  // The type must have been opened by FxInit, even if it has no init operation and was switched on
  // without it.
  if (!fxState.open[type]) {
    ScriptExceptionf("FxKill: FX '%s' not open!", name);
    return;
  }
  // Instances still on are switched off first, so no draw or step follows the kill.
  SwitchOffInstances(type, nullptr, 0);
  // If switching off raised an exception, kill is skipped and the type stays marked open.
  if (scriptState.terminate) return;
  const FxOps& ops = OpsOf(type);
  if (ops.kill) ops.kill();
  if (!Unregister(name)) return;
  fxState.open[type] = 0;
}

// The drawEnabled flag is not consulted, so an effect whose drawing is disabled still advances.
void StepElement(int32_t, void* data) {
  const auto* instance = static_cast<const FxInstance*>(data);
  const FxOps& ops = OpsOf(instance->type);
  if (ops.step) ops.step(instance->block);
}

void DrawElement(int32_t universe, void* data) {
  const auto* instance = static_cast<const FxInstance*>(data);
  const FxOps& ops = OpsOf(instance->type);
  // Any value other than 1 disables drawing.
  if (!ops.draw || fxState.drawEnabled[instance->type] != 1) return;
  const ScriptState& s = scriptState;
  // Rebuilt for each draw, because the target frame is whatever the universe is being drawn into
  // at that moment. The depth buffer belongs to the effect's own universe.
  const FxDraw target = {
      .frame = s.targetFrame,
      .depth = s.universes[universe].depthBuffer,
      .width = s.engineWidth,
      .height = s.engineHeight,
      .universe = universe,
  };
  // While the effect draws, its universe counts as being drawn, so that an
  // effect drawing universes never draws this one again (a render cycle).
  const int32_t wasDrawing = fxState.drawing[universe];
  // The old value is put back instead of 0, because draws can nest. If the flag was already 1, an
  // inner draw restores 1 and the outer one still counts as drawing; only the outermost returns it
  // to 0.
  fxState.drawing[universe] = 1;
  ops.draw(instance->block, target);
  fxState.drawing[universe] = wasDrawing;
}

// Returns the table's own string, the same text that CmdFxOff searches for.
const char* NameOfElement(const void* data) {
  return FxTypes()[static_cast<const FxInstance*>(data)->type].name;
}

}  // namespace

// Calls no off or kill operation and frees nothing, so blocks and lists still held at this point
// are simply forgotten. Afterwards every type is closed and allowed to draw.
void FxStateReset() {
  std::memset(&fxState, 0, sizeof fxState);
  for (int32_t i = 0; i < FX_TYPE_COUNT; ++i) {
    fxState.drawEnabled[i] = 1;
    const FxOps* ops = FxTypes()[i].ops;
    if (ops && ops->reset) ops->reset();
  }
}

namespace {

// KillP3D's hook: every type that works on object sets lets go of this one.
void P3dKilled(int32_t slot) {
  // Runs for all types, open or not, so a p3dKilled operation must cope with having no instances.
  for (int32_t i = 0; i < FX_TYPE_COUNT; ++i) {
    const FxOps* ops = FxTypes()[i].ops;
    if (ops->p3dKilled) ops->p3dKilled(slot);
  }
}

}  // namespace

void RegisterFxCommands() {
  // Comes first so that drawing is enabled before any command can switch an effect on.
  FxStateReset();
  RegisterCommandHandler("FxInit", CmdFxInit);
  RegisterCommandHandler("FxOn", CmdFxOn);
  RegisterCommandHandler("FxOff", CmdFxOff);
  RegisterCommandHandler("FxKill", CmdFxKill);
  RegisterFxChecks();
  scriptState.hooks.p3dKilled = P3dKilled;
  SetElementOps(ELEMENT_FX, ElementOps{.step = StepElement, .draw = DrawElement, .name = NameOfElement});
}
