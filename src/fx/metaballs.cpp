// "blob": the metaball object (pd3d/blob.h) in a universe.

#include "core/fixmath.h"
#include "fx/effects.h"
#include "fx/fx_check.h"
#include "fx/instance_count.h"
#include "pd3d/blob.h"
#include "pd3d/pd3d.h"
#include "script/check.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/number.h"

namespace {

// Keeps one blob for the whole effect, however many instances are on. On counts the instance and
// builds a new blob in place of the earlier one, Step moves the blob's time, Draw shapes the mesh
// for that time and draws it, and the off that brings the count to 0 frees it.
struct BlobFxState {
  pd3d_object set;    // no objects while there is no blob
  int32_t instances;  // the last off frees the blob
};

BlobFxState blobFxState;

void Reset() { blobFxState = BlobFxState{}; }

// The set's object pointer doubles as the "blob exists" flag, so whatever frees the set must leave
// it null.
bool Built() { return blobFxState.set.objects != nullptr; }

void Release() {
  if (Built()) FreeBlobMesh(&blobFxState.set);
}

void On(void*, const CommandArguments& args) {
  BlobFxState& s = blobFxState;
  // Counted before the build, so an on whose blob fails still pairs with its off. With two on, the
  // first off goes 2 to 1 and keeps the blob, the second reaches 0.
  ++s.instances;
  Release();  // an earlier blob goes as its off would take it
  const BlobSettings settings{{ReadNumber(args.text[1]), ReadNumber(args.text[2]), ReadNumber(args.text[3])},
                              args.text[4],
                              args.text[5],
                              TruncToInt(ReadNumber(args.text[6])),
                              ReadNumber(args.text[7]),
                              ReadNumber(args.text[8])};
  if (!CreateBlobMesh(&s.set, settings)) ScriptException("- error allocating blob in FX 'blob'!");
}

void Off(void*) {
  BlobFxState& s = blobFxState;
  if (!LastInstanceOff(s.instances)) return;
  Release();
}

void Step(void*) {
  if (!Built()) return;
  // Time moves by three ticks per fixed step and not in Draw, so the blob's speed does not follow
  // the frame rate.
  for (int i = 0; i < 3; ++i) AdvanceBlobTime();
}

void Draw(void*, const FxDraw& target) {
  if (!Built()) return;
  UpdateBlobMesh(&blobFxState.set);
  DrawSet(target.frame, &blobFxState.set);
}

void Check(const CommandArguments& args) {
  const int32_t kind = TruncToInt(ReadNumber(args.text[6]));
  if (kind < 0 || kind >= BLOB_FACE_KINDS)
    CheckProblem("- error allocating blob in FX 'blob'! (face kind %s is not 0 to 3)", args.text[6]);
  // onFileArg covers only position 4 (TEXTURE), so MAP at position 5 is checked here.
  CheckFileArgument(args, 5);
}

}  // namespace

const FxOps FX_BLOB = {
    .on = On,
    .off = Off,
    .draw = Draw,
    .step = Step,
    .reset = Reset,
    .onArgs = 9,
    .onForm = "FxOn(blob, X, Y, Z, TEXTURE, MAP, KIND, SCALE, SPEED)",
    .onFileArg = 4,
    .checkOn = Check,
};
