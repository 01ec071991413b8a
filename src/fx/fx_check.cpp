#include "fx/fx_check.h"

#include <cstring>

#include "fx/fx.h"
#include "script/check.h"
#include "script/command.h"

namespace {

// The type the command names, or -1 after reporting why the show would stop there.
int32_t CheckedType(const CommandArguments& args) {
  const int32_t type = FindFxType(args.text[0]);
  if (type < 0) {
    CheckProblem("Unknown FX '%s'!", args.text[0]);
    return -1;
  }
  return type;
}

// What the registry and the effect would refuse before the operation runs.
void CheckOperation(int32_t type, int32_t expected, int32_t fileArg, void (*extra)(const CommandArguments&),
                    const CommandArguments& args) {
  if (expected != 0 && args.count != expected) {
    CheckProblem("Wrong number of arguments in FX '%s'", FxTypes()[type].name);
    return;
  }
  CheckFileArgument(args, fileArg);
  if (extra) extra(args);
}

void CheckFxInit(const CommandArguments& args) {
  const int32_t type = CheckedType(args);
  if (type < 0) return;
  const FxOps& ops = *FxTypes()[type].ops;
  if (ops.init) CheckOperation(type, ops.initArgs, ops.initFileArg, ops.checkInit, args);
}

// 1 when some entry of the script is FxInit of the type. Where it stands is
// not judged: jumps may reach it first.
int ScriptOpens(const char* name) {
  const ScriptState& s = scriptState;
  ScriptCommand command;
  for (int32_t i = 0; i < s.entries.size(); ++i) {
    if (s.entries[i].value != 0.0f || !SplitCommand(s.entries[i].text, &command)) continue;
    if (std::strcmp(command.name, "FxInit") == 0 && command.argCount > 0 &&
        std::strcmp(command.args[0], name) == 0)
      return 1;
  }
  return 0;
}

void CheckFxOn(const CommandArguments& args) {
  const int32_t type = CheckedType(args);
  if (type < 0) return;
  const FxOps& ops = *FxTypes()[type].ops;
  if (ops.init && !ScriptOpens(FxTypes()[type].name))
    CheckProblem("FxOn: FX '%s' not initialized!", FxTypes()[type].name);
  CheckOperation(type, ops.onArgs, ops.onFileArg, ops.checkOn, args);
}

void CheckFxName(const CommandArguments& args) { CheckedType(args); }

}  // namespace

void CheckFileArgument(const CommandArguments& args, int32_t index) {
  if (index > 0 && index < args.count && !ScriptFileExists(args.text[index]))
    CheckProblem("File '%s' not found on disk or in the archive!", args.text[index]);
}

void RegisterFxChecks() {
  RegisterCommandCheck("FxInit", CheckFxInit);
  RegisterCommandCheck("FxOn", CheckFxOn);
  RegisterCommandCheck("FxOff", CheckFxName);
  RegisterCommandCheck("FxKill", CheckFxName);
}
