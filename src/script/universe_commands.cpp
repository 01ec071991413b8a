// The universe commands: CreateUniverse, KillUniverse, SelectUniverse,
// CopyUniverse, SetCam, SetFOV.

#include <cmath>
#include <cstring>

#include "core/byte_order.h"
#include "core/file.h"
#include "core/stackheap.h"
#include "script/check.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/open_objects.h"
#include "script/universe.h"

namespace {

int32_t LiveElementCount(const Universe& u) {
  int32_t live = 0;
  for (int32_t i = 0; i < u.elementCount; ++i)
    if (u.elements[i].kind != ELEMENT_REMOVED) ++live;
  return live;
}

// One little-endian 32-bit float; 0 when the file has fewer than 4 bytes left.
int ReadFloat(FileHandle* file, float* value) {
  unsigned char b[4];
  if (FileRead(b, 1, 4, file) != 4) return 0;
  const uint32_t bits = LoadLe32(b);
  std::memcpy(value, &bits, 4);
  return 1;
}

int FovInRange(float angle) { return angle >= 1.0f && angle <= 179.0f; }

}  // namespace

void CmdCreateUniverse(const CommandArguments& args) {
  const char* name = args.text[0];
  if (FindUniverse(name) >= 0) {
    ScriptExceptionf("Universe '%s' already exists in CreateUniverse!", name);
    return;
  }
  if (!Register(name)) return;
  AddUniverse(name);
}

void CmdKillUniverse(const CommandArguments& args) {
  if (KillUniverse(args.text[0])) Unregister(args.text[0]);
}

void CmdSelectUniverse(const CommandArguments& args) {
  int32_t index = FindUniverse(args.text[0]);
  if (index < 0) {
    ScriptExceptionf("Universe '%s' not found in SelectUniverse!", args.text[0]);
    return;
  }
  scriptState.selectedUniverse = index;
}

void CmdCopyUniverse(const CommandArguments& args) {
  ScriptState& s = scriptState;
  const char* destinationName = args.text[0];
  const char* sourceName = args.text[1];
  int32_t destination = FindUniverse(destinationName);
  if (destination < 0) {
    ScriptExceptionf("Universe '%s' not found in CopyUniverse!", destinationName);
    return;
  }
  int32_t source = FindUniverse(sourceName);
  if (source < 0) {
    ScriptExceptionf("Universe '%s' not found in CopyUniverse!", sourceName);
    return;
  }
  Universe& d = s.universes[destination];
  Universe& from = s.universes[source];
  int32_t live = LiveElementCount(d);
  if (live > 0) {
    ScriptExceptionf("still %i elements in universe '%s' in CopyUniverse!", live, d.name);
    return;
  }
  if (!Unregister(from.name)) return;
  pfree(d.depthBuffer);
  char name[SCRIPT_NAME_SIZE];
  std::memcpy(name, d.name, SCRIPT_NAME_SIZE);
  d = from;
  std::memcpy(d.name, name, SCRIPT_NAME_SIZE);
  from.inUse = 0;
}

void CmdSetCam(const CommandArguments& args) {
  FileHandle* file = FileOpen(args.text[0], "rb");
  if (!file) {
    ScriptExceptionf("Error loading '%s'!", args.text[0]);
    return;
  }
  float* camera = SelectedUniverse().camera;
  for (int32_t i = 0; i < 6 && ReadFloat(file, &camera[i]); ++i) {
  }
  FileClose(file);
}

void CheckFovRange(const CommandArguments& args) {
  if (!FovInRange(args.number[0])) CheckProblem("Bad FOV range in SetFOV!");
}

void CmdSetFOV(const CommandArguments& args) {
  float angle = args.number[0];
  if (!FovInRange(angle)) {
    ScriptException("Bad FOV range in SetFOV!");
    return;
  }
  long double half = std::tan(static_cast<long double>(angle) * 3.14159265358979323846264338327950288L / 360.0L);
  SelectedUniverse().projection =
      static_cast<float>(static_cast<long double>(scriptState.engineWidth) / (2.0L * half));
}
