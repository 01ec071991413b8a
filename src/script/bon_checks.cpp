// Check mode for the bone commands: a Bon file is read against the object set
// its LoadBon names, an Anm file against the bone set its LoadAnm names, both
// as loaded by earlier entries of the script. The readers print why they
// refuse a file ("- " lines); missing files are the table's own file check.

#include <cstring>

#include "pd3d/pd3d.h"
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
    if (std::strcmp(scratch->name, command) == 0 && scratch->argCount > want && std::strcmp(scratch->args[0], first) == 0)
      return scratch->args[want];
  }
  return nullptr;
}

// Reads the bone set file for the object set objectFile into bones (and the
// set into set); 1 when both read. Reports nothing itself.
int ReadBones(const char* bonFile, const char* objectFile, pd3d_object& set, BoneSet& bones) {
  std::memset(&set, 0, sizeof set);
  std::memset(&bones, 0, sizeof bones);
  if (!ScriptFileExists(objectFile) || !ReadP3dFile(&set, objectFile)) return -1;
  return LoadBoneSet(bones, set, bonFile);
}

void CheckLoadBon(const CommandArguments& args) {
  const char* file = args.text[0];
  const char* objectName = args.text[1];
  ScriptCommand scratch;
  if (!EarlierArgument("LoadP3D", objectName, 0, &scratch))
    return CheckProblem("Add_Bon_object: '%s' not found!", objectName);
  if (!ScriptFileExists(file)) return;
  pd3d_object set;
  BoneSet bones;
  const int read = ReadBones(file, objectName, set, bones);
  if (read == 0) CheckProblem("LoadBon: '%s' is no bone set the show can read for '%s'!", file, objectName);
  FreeBoneSet(bones);
  FreeSet(&set);
}

void CheckLoadAnm(const CommandArguments& args) {
  const char* file = args.text[0];
  const char* boneSetName = args.text[1];
  ScriptCommand scratch;
  const char* objectName = EarlierArgument("LoadBon", boneSetName, 1, &scratch);
  if (!objectName) return CheckProblem("Add_Anm_object: Bone '%s' not found!", boneSetName);
  if (!ScriptFileExists(file)) return;
  char object[SCRIPT_NAME_SIZE];
  std::strcpy(object, objectName);
  pd3d_object set;
  BoneSet bones;
  if (ReadBones(boneSetName, object, set, bones) == 1) {
    BoneAnim* anim = LoadBoneAnim(bones, file);
    if (!anim) CheckProblem("LoadAnm: '%s' is no bone animation the show can read for '%s'!", file, boneSetName);
    FreeBoneAnim(anim);
  }
  FreeBoneSet(bones);
  FreeSet(&set);
}

}  // namespace

void RegisterBonChecks() {
  RegisterCommandCheck("LoadBon", CheckLoadBon);
  RegisterCommandCheck("LoadAnm", CheckLoadAnm);
}
