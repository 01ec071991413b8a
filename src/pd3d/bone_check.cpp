/*
 * Tries a Bon file, or an Anm file on top of its Bon file, with the real loaders and passes a
 * refusal to the caller's sink. Both entry points meet in Check, which has the scene set read and
 * handed to ReadBones as a callback. A BoneCheck travels through the context pointer and brings
 * the problem count back.
 */
#include "pd3d/bone_check.h"

#include "pd3d/bones.h"
#include "pd3d/p3d_check.h"
#include "pd3d/pd3d_state.h"

namespace {

struct BoneCheck {
  const char* bonFile;
  const char* anmFile;  // null: the Bon file alone
  const ProblemSink* sink;
  int problems;
};

void IgnoreProblem(void*, const char*) {}

void ReadBones(pd3d_object& set, int read, void* context) {
  BoneCheck& c = *static_cast<BoneCheck*>(context);
  if (!read) return;
  BoneSet bones{};
  const bool bonRead = LoadBoneSet(bones, set, c.bonFile);
  // When an Anm file is being checked, a refused Bon file ends the matter silently.
  if (!c.anmFile && !bonRead) {
    ReportProblem(*c.sink, "is refused by the reader: %s (the show says \"Error loading '%s'!\")",
                  pd3dState.loadProblem, c.bonFile);
    ++c.problems;
  }
  if (c.anmFile && bonRead) {
    BoneAnim* anim = LoadBoneAnim(bones, c.anmFile);
    if (!anim) {
      // LoadBoneSet clears loadProblem at its start, so no reason from an earlier load can show up
      // here.
      ReportProblem(*c.sink,
                    "is refused by the reader: %s (the show says \"Add_Anm_object: File '%s' not found!\")",
                    pd3dState.loadProblem[0] ? pd3dState.loadProblem : "cannot be opened", c.anmFile);
      ++c.problems;
    }
    FreeBoneAnim(anim);
  }
  // Also correct after a failed load, which leaves the pointers null.
  FreeBoneSet(bones);
}

int Check(const char* anmFile, const char* bonFile, const char* setFile, const ProblemSink& sink) {
  BoneCheck check{bonFile, anmFile, &sink, 0};
  WithCheckedSet(setFile, ProblemSink{IgnoreProblem, nullptr}, ReadBones, &check);
  return check.problems;
}

}  // namespace

int CheckBonFile(const char* bonFile, const char* setFile, const ProblemSink& sink) {
  return Check(nullptr, bonFile, setFile, sink);
}

int CheckAnmFile(const char* anmFile, const char* bonFile, const char* setFile, const ProblemSink& sink) {
  return Check(anmFile, bonFile, setFile, sink);
}
