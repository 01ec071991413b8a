// Check mode for the bone commands: a Bon file is read against the object set
// its LoadBon names, an Anm file against the bone set its LoadAnm names, both
// as loaded by earlier entries of the script; a refused file is reported with
// its reader's reason. Missing files are the table's own file check.

#include <cstring>

#include "pd3d/bone_check.h"
#include "script/bon_commands.h"
#include "script/check.h"
#include "script/command.h"

namespace {

// The argument `want` of the last entry before the one being checked that runs
// command with first argument `first`; null when there is none.
const char* EarlierArgument(const char* command, const char* first, int32_t want, ScriptCommand* scratch) {
  const ScriptState& s = scriptState;
  for (int32_t i = s.runningEntry - 1; i >= 0; --i) {
    if (s.entries[i].value != 0.0f || !SplitCommand(s.entries[i].text, scratch)) continue;
    if (std::strcmp(scratch->name, command) == 0 && scratch->argCount > want &&
        std::strcmp(scratch->args[0], first) == 0)
      return scratch->args[want];
  }
  return nullptr;
}

void CheckLoadBon(const CommandArguments& args) {
  const char* file = args.text[0];
  const char* objectName = args.text[1];
  ScriptCommand scratch;
  // A set not loaded at this point is the timeline walk's to report (check_flow.h).
  if (!EarlierArgument("LoadP3D", objectName, 0, &scratch)) return;
  if (!ScriptFileExists(file) || !ScriptFileExists(objectName)) return;  // the file checks say so
  const CheckedFile checked{"LoadBon", file};
  CheckBonFile(file, objectName, CheckFileSink(&checked));
}

void CheckLoadAnm(const CommandArguments& args) {
  const char* file = args.text[0];
  const char* boneSetName = args.text[1];
  ScriptCommand scratch;
  const char* objectName = EarlierArgument("LoadBon", boneSetName, 1, &scratch);
  if (!objectName) return;
  if (!ScriptFileExists(file) || !ScriptFileExists(objectName)) return;
  const CheckedFile checked{"LoadAnm", file};
  CheckAnmFile(file, boneSetName, objectName, CheckFileSink(&checked));
}

}  // namespace

void RegisterBonChecks() {
  RegisterCommandCheck("LoadBon", CheckLoadBon);
  RegisterCommandCheck("LoadAnm", CheckLoadAnm);
}
