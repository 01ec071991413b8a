// The universe commands: CreateUniverse, KillUniverse, SelectUniverse,
// CopyUniverse, SetCam, SetFOV.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "core/file.h"
#include "core/stackheap.h"
#include "script/check.h"
#include "script/check_rules.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/open_objects.h"
#include "script/suggest.h"
#include "script/universe.h"

namespace {

// Removed elements keep their place in the list, so elementCount alone would overstate what is
// left.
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
  // The bits are assembled as an integer first, so the result does not depend on the host's byte
  // order, and memcpy reinterprets them without breaking aliasing rules.
  const uint32_t bits = LoadLe32(b);
  std::memcpy(value, &bits, 4);
  return 1;
}

// Both ends are allowed. A NaN fails both comparisons and is refused, and the limits keep the
// tangent in CmdSetFOV finite and above zero.
int FovInRange(float angle) { return angle >= 1.0f && angle <= 179.0f; }

}  // namespace

void CmdCreateUniverse(const CommandArguments& args) {
  const char* name = args.text[0];
  // Tested before Register, so a name that is already taken is refused without touching the
  // open-object list.
  if (FindUniverse(name) >= 0) {
    ScriptExceptionf("Universe '%s' already exists in CreateUniverse!", name);
    return;
  }
  if (!Register(name)) return;
  AddUniverse(name);
}

void CmdKillUniverse(const CommandArguments& args) {
  // The name is unregistered only after a successful removal. When KillUniverse refuses, for
  // example because elements are left, it stays registered.
  if (KillUniverse(args.text[0])) Unregister(args.text[0]);
}

void CmdSelectUniverse(const CommandArguments& args) {
  int32_t index = FindUniverse(args.text[0]);
  if (index < 0) {
    ScriptExceptionf("Universe '%s' not found in SelectUniverse!", args.text[0]);
    SuggestName(args.text[0], EachUniverseName);
    return;
  }
  scriptState.selectedUniverse = index;
}

// This moves rather than duplicates: the destination takes over the source's elements, camera,
// projection and depth buffer but keeps its own name, and the source slot becomes free.
void CmdCopyUniverse(const CommandArguments& args) {
  ScriptState& s = scriptState;
  const char* destinationName = args.text[0];
  const char* sourceName = args.text[1];
  int32_t destination = FindUniverse(destinationName);
  if (destination < 0) {
    ScriptExceptionf("Universe '%s' not found in CopyUniverse!", destinationName);
    SuggestName(destinationName, EachUniverseName);
    return;
  }
  int32_t source = FindUniverse(sourceName);
  if (source < 0) {
    ScriptExceptionf("Universe '%s' not found in CopyUniverse!", sourceName);
    SuggestName(sourceName, EachUniverseName);
    return;
  }
  Universe& d = s.universes[destination];
  Universe& from = s.universes[source];
  int32_t live = LiveElementCount(d);
  // The assignment below overwrites the destination's whole element list, so live elements there
  // would be lost without being freed.
  if (live > 0) {
    ScriptExceptionf("still %i elements in universe '%s' in CopyUniverse!", live, d.name);
    return;
  }
  // Done before anything is changed, so a failure here leaves both universes as they were.
  if (!Unregister(from.name)) return;
  // Must come before the assignment, which replaces this pointer with the source's buffer.
  pfree(d.depthBuffer);
  char name[SCRIPT_NAME_SIZE];
  std::memcpy(name, d.name, SCRIPT_NAME_SIZE);
  d = from;
  std::memcpy(d.name, name, SCRIPT_NAME_SIZE);
  // The buffer and the element data now belong to the destination. Clearing inUse keeps
  // FindUniverse from reaching them through the old slot.
  from.inUse = 0;
}

// Reads the camera file's values into camera (those it lacks keep theirs) and
// says in problem what is wrong with it; empty when nothing is. 0 when the
// file cannot be opened.
static int ReadCameraFile(const char* name, float* camera, char* problem, size_t size) {
  problem[0] = '\0';
  FileHandle* file = FileOpen(name, "rb");
  if (!file) return 0;
  static const char* const NAMES[6] = {"x", "y", "z", "a", "b", "c"};
  int32_t count = 0;
  // Stops after six values or at the first incomplete one. A file of 10 bytes gives x and y, then
  // the two bytes left over end the loop with count at 2.
  for (float value = 0; count < 6 && ReadFloat(file, &value); ++count) {
    if (!std::isfinite(value) && !problem[0])
      std::snprintf(problem, size, "value %s is not a finite number", NAMES[count]);
    camera[count] = value;
  }
  FileClose(file);
  // A short file replaces a message about a value that is not finite, so problem holds one fault
  // at most.
  if (count < 6)
    std::snprintf(problem, size,
                  "holds %i of the 6 values x, y, z, a, b, c (4 bytes each); the rest keep theirs",
                  static_cast<int>(count));
  return 1;
}

void CmdSetCam(const CommandArguments& args) {
  char problem[128];
  // Reads straight into the selected universe's camera, so a short file changes just the leading
  // values.
  if (!ReadCameraFile(args.text[0], SelectedUniverse().camera, problem, sizeof problem)) {
    ScriptExceptionf("Error loading '%s'!", args.text[0]);
    ReportMissingFile(args.text[0]);
    return;
  }
  if (problem[0]) ReportFileFault(args.text[0], problem);
}

void CheckSetCam(const CommandArguments& args) {
  CheckFileArgument(args);
  // A scratch camera, so that check mode reads the file without moving the selected universe's
  // view.
  float camera[6] = {};
  char problem[128];
  if (ReadCameraFile(args.text[0], camera, problem, sizeof problem) && problem[0])
    CheckProblem("SetCam: '%s' %s!", args.text[0], problem);
}

// Uses the same range test as CmdSetFOV, so check mode and the running command agree on which
// angles are refused.
void CheckFovRange(const CommandArguments& args) {
  if (!FovInRange(args.number[0])) CheckProblem("Bad FOV range in SetFOV!");
}

void CmdSetFOV(const CommandArguments& args) {
  float angle = args.number[0];
  if (!FovInRange(angle)) {
    ScriptException("Bad FOV range in SetFOV!");
    return;
  }
  // Dividing by 360 instead of 180 gives half the angle in radians. At a width of 640, 90 degrees
  // gives a projection of 320 and 60 degrees about 554: a narrower view magnifies more.
  long double half =
      std::tan(static_cast<long double>(angle) * 3.14159265358979323846264338327950288L / 360.0L);
  SelectedUniverse().projection =
      static_cast<float>(static_cast<long double>(scriptState.engineWidth) / (2.0L * half));
}
