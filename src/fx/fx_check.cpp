/*
 * Dry-run counterparts of the effect commands: the name, the argument count, the named file and
 * the effect's own tests are checked without calling an effect's init, on, off or kill. Each
 * handler resolves the effect name first and stops if it is unknown, since the rest depends on
 * that table row. The same row also feeds the lookup that tells the timeline walk which arguments
 * name universes, textures and sets. Nothing here reads or changes the run-time flags.
 */
#include "fx/fx_check.h"

#include <cstring>

#include "fx/fx.h"
#include "script/check.h"
#include "script/check_flow.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/suggest.h"

namespace {

// The type the command names, or -1 after reporting why the show would stop there.
int32_t CheckedType(const CommandArguments& args) {
  const int32_t type = FindFxType(args.text[0]);
  if (type < 0) {
    CheckProblem("Unknown FX '%s'!", args.text[0]);
    SuggestName(args.text[0], EachEffectName);
    return -1;
  }
  return type;
}

// What the registry and the effect would refuse before the operation runs.
void CheckOperation(int32_t type, int32_t expected, const char* form, int32_t fileArg,
                    void (*extra)(const CommandArguments&), const CommandArguments& args) {
  // An expected count of 0 turns this test off. The count includes the effect name, so 3 means the
  // name plus two arguments. Returning here keeps the extra test from indexing arguments that were
  // not given.
  if (expected != 0 && args.count != expected) {
    CheckProblem("Wrong number of arguments in FX '%s'", FxTypes()[type].name);
    if (form) ScriptHint("the form is %s", form);
    return;
  }
  CheckFileArgument(args, fileArg);
  if (extra) extra(args);
}

void CheckFxInit(const CommandArguments& args) {
  const int32_t type = CheckedType(args);
  if (type < 0) return;
  const FxOps& ops = *FxTypes()[type].ops;
  // Without an init operation the arguments go untested, just as the real command ignores them.
  if (ops.init) CheckOperation(type, ops.initArgs, ops.initForm, ops.initFileArg, ops.checkInit, args);
}

// Whether FxInit has run at this point is the timeline walk's to say (script/check_flow.h).
void CheckFxOn(const CommandArguments& args) {
  const int32_t type = CheckedType(args);
  if (type < 0) return;
  const FxOps& ops = *FxTypes()[type].ops;
  CheckOperation(type, ops.onArgs, ops.onForm, ops.onFileArg, ops.checkOn, args);
}

int LookUpEffectNames(const char* effect, EffectNames* out) {
  const int32_t type = FindFxType(effect);
  // On an unknown name the caller's record stays untouched, and 0 is the only sign of it.
  if (type < 0) return 0;
  const FxOps& ops = *FxTypes()[type].ops;
  *out = EffectNames{
      .needsInit = ops.init != nullptr,
      .onArgs = ops.onArgs,
      .universeArg = ops.onUniverseArg,
      .universeText = ops.onUniverseText,
      .drawnUniverseArg = ops.drawnUniverseArg,
      .textureArg = ops.onTextureArg,
      .textureText = ops.onTextureText,
      .setArg = ops.onSetArg,
      .setText = ops.onSetText,
  };
  return 1;
}

void CheckFxName(const CommandArguments& args) { CheckedType(args); }

}  // namespace

void CheckFileArgument(const CommandArguments& args, int32_t index) {
  // Index 0 is the effect name itself, which is why 0 can stand for no file argument. With a count
  // of 2 the last valid index is 1, so index 2 is skipped.
  if (index > 0 && index < args.count) CheckMissingFile(args.text[index]);
}

void EachEffectName(const void*, const char*, void (*visit)(void* context, const char* name), void* context) {
  for (int32_t i = 0; i < FX_TYPE_COUNT; ++i) visit(context, FxTypes()[i].name);
}

void RegisterFxChecks() {
  RegisterCommandCheck("FxInit", CheckFxInit);
  RegisterCommandCheck("FxOn", CheckFxOn);
  RegisterCommandCheck("FxOff", CheckFxName);
  RegisterCommandCheck("FxKill", CheckFxName);
  SetEffectNamesLookup(LookUpEffectNames);
}
