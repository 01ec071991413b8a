// The cloth's companions: "dyntuchball" throws a ball into it, "dyntuchfix"
// nails one of its vertices to a vertex of a shown object, "dyntuchwind"
// blows against its faces. Each needs "dyntuch" on when it is switched on
// and does nothing once the cloth is gone.

#include <cmath>
#include <cstring>

#include "core/fixmath.h"
#include "fx/cloth.h"
#include "fx/effects.h"
#include "pd3d/matrix.h"
#include "pd3d/pd3d.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/transform_chain.h"
#include "script/check.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/number.h"
#include "script/p3d_commands.h"
#include "script/text.h"
#include "script/universe.h"

namespace {

// Adds outside influences to the running cloth: the ball and the wind change vertex velocities,
// which StepCloth turns into motion, while the fix writes a vertex position directly. Each step
// function asks ActiveCloth again, because the cloth can be gone while a companion is still on.
// The ball lives in one shared ballState, so a second throw replaces the first, whereas the fix
// and the wind keep their settings in the block passed to their calls. The FxOps tables at the end
// connect these functions to the script command and give its argument count and form.
constexpr float BALL_PUSH = 0.1f;       // of the overlap, onto the cloth vertex
constexpr float BALL_RECOIL = 0.0002f;  // of the overlap, onto the ball

// 1 when the cloth is on, else the script exception naming the companion.
int NeedsCloth(const char* companion) {
  if (ActiveCloth()) return 1;
  ScriptExceptionf("FX 'dyntuch' not on in FX '%s'!", companion);
  return 0;
}

float Length(const float* d) { return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]); }

// --- dyntuchball

ClothBall ballState;

void BallReset() { ballState = ClothBall{}; }

void BallOff(void*) {
  ClothBall& b = ballState;
  // The loaded flag guards the free and is cleared with the set, so switching off twice frees the
  // set once.
  if (b.loaded) FreeSet(&b.set);
  std::memset(&b.set, 0, sizeof b.set);
  b.loaded = 0;
}

void BallOn(void*, const CommandArguments& args) {
  // Tested before the earlier ball is dropped, so a refused throw leaves that ball as it was.
  if (!NeedsCloth("dyntuchball")) return;
  ClothBall& b = ballState;
  BallOff(nullptr);  // a ball thrown earlier goes
  b.radius = ReadNumber(args.text[2]);
  for (int k = 0; k < 3; ++k) {
    b.centre[k] = ReadNumber(args.text[3 + k]);
    b.velocity[k] = ReadNumber(args.text[6 + k]);
  }
  std::memset(&b.set, 0, sizeof b.set);
  if (!ReadP3dFile(&b.set, args.text[1])) {
    // The set is emptied and loaded stays 0, so BallStep and BallDraw pass over a ball whose file
    // could not be read.
    FreeSet(&b.set);
    std::memset(&b.set, 0, sizeof b.set);
    ScriptException("Pd3d not found in FX 'dyntuchball'");
    return;
  }
  b.loaded = 1;
}

// Pushes each vertex inside the ball straight away from its centre, harder the deeper it lies, and
// gives the ball a far smaller push the other way.
void BallStep(void*) {
  ClothBall& b = ballState;
  ClothState* cloth = ActiveCloth();
  if (!b.loaded || !cloth) return;
  Mesh& mesh = ClothFront(*cloth);
  for (int32_t v = 0; v < mesh.vertexCount; ++v) {
    const float* p = mesh.vertices + 3 * v;
    const float d[3] = {p[0] - b.centre[0], p[1] - b.centre[1], p[2] - b.centre[2]};
    const float distance = Length(d);
    if (!(distance < b.radius) || distance == 0.0f) continue;  // at the centre: no direction to push
    float* velocity = cloth->particles[v].velocity;
    for (int k = 0; k < 3; ++k) {
      // Scales d to the length of the overlap. With radius 10 and d = (6, 0, 0) the push is (4, 0,
      // 0): the vertex gains 0.4 in x and the ball loses 0.0008.
      const float push = d[k] * (b.radius - distance) / distance;
      velocity[k] += push * BALL_PUSH;
      b.velocity[k] -= push * BALL_RECOIL;
    }
  }
  // The ball moves only after the loop, so every vertex is measured against the same centre.
  for (int k = 0; k < 3; ++k) b.centre[k] += b.velocity[k];
}

// The ball at its centre in the view of the script's selected universe.
void BallDraw(void*, const FxDraw& target) {
  ClothBall& b = ballState;
  if (!b.loaded || !ActiveCloth()) return;
  const float* camera = SelectedUniverse().camera;
  // The centre is added to the camera's offset instead of to the set's vertices, so the loaded
  // model stays unchanged however far the ball has travelled.
  BuildViewMatrix(camera[0] + b.centre[0], camera[1] + b.centre[1], camera[2] + b.centre[2], camera[3],
                  camera[4], camera[5]);
  TransformSet(&b.set);
  DrawSet(target.frame, &b.set);
}

// --- dyntuchfix

struct FixBlock {
  char name[SCRIPT_NAME_SIZE];
  int32_t column;
  int32_t row;
  int32_t vertex;
  int32_t set;  // registry slot
};

// The first object's mesh, or null after the script exception.
const Mesh* FirstModel(const pd3d_object& set, const char* name) {
  if (ObjectCount(set) < 1 || set.objects[0].kind != KIND_MODEL) {
    ScriptExceptionf("First object of '%s' is not a model in FX 'dyntuchfix'!", name);
    return nullptr;
  }
  return static_cast<const Mesh*>(set.objects[0].data);
}

void FixOn(void* block, const CommandArguments& args) {
  auto* f = static_cast<FixBlock*>(block);
  CopyName(f->name, args.text[1], SCRIPT_NAME_SIZE);
  // Fractions are cut off towards zero, so 2.9 selects column 2 and -0.5 passes as column 0.
  f->column = TruncToInt(ReadNumber(args.text[2]));
  f->row = TruncToInt(ReadNumber(args.text[3]));
  f->vertex = TruncToInt(ReadNumber(args.text[4]));
  // The slot found here serves only the checks below; FixStep looks the object up again by name
  // among the elements shown.
  f->set = FindP3dSlot(f->name);
  if (f->set < 0) return ScriptExceptionf("pd3d_object '%s' not found in FX 'dyntuchfix'!", f->name);
  if (!NeedsCloth("dyntuchfix")) return;
  if (f->column < 0 || f->column >= CLOTH_SIDE)
    return ScriptExceptionf("Grid column %i outside 0..29 in FX 'dyntuchfix'!", f->column);
  if (f->row < 0 || f->row >= CLOTH_SIDE)
    return ScriptExceptionf("Grid row %i outside 0..29 in FX 'dyntuchfix'!", f->row);
  const Mesh* mesh = FirstModel(p3dRegistry.slots[f->set].set, f->name);
  // A null mesh has already raised its own exception in FirstModel, so it is not reported a second
  // time.
  if (mesh && (f->vertex < 0 || f->vertex >= mesh->vertexCount))
    ScriptExceptionf("Vertex %i not in the first object of '%s' in FX 'dyntuchfix'!", f->vertex, f->name);
}

// The cloth vertex at (column, row) goes to the object's vertex, through the
// object's motion when its tracks play, so that it follows what is drawn.
void FixStep(void* block) {
  const auto* f = static_cast<const FixBlock*>(block);
  ClothState* cloth = ActiveCloth();
  if (!cloth) return;
  const int32_t element = FindElement(ELEMENT_P3D, f->name);
  if (element < 0) return ScriptException("pd3d not shown in universe in FX 'dyntuchfix'");
  const auto& shown = *static_cast<const P3dElement*>(SelectedUniverse().elements[element].data);
  const pd3d_object& set = p3dRegistry.slots[shown.objectIndex].set;
  const Mesh* mesh = FirstModel(set, f->name);
  if (!mesh) return;
  // Tested again in each step because the mesh comes from the element shown now, not from the slot
  // that FixOn checked.
  if (f->vertex < 0 || f->vertex >= mesh->vertexCount)
    return ScriptExceptionf("Vertex %i not in the first object of '%s' in FX 'dyntuchfix'!", f->vertex,
                            f->name);
  float point[3];
  std::memcpy(point, mesh->vertices + 3 * f->vertex, sizeof point);
  if (shown.endTime > 0.0f) {
    // Starting from the identity keeps the camera out of the result, so the point gets the
    // object's own motion at the shown time and nothing else.
    pd3dState.viewMatrix = IdentityMatrix();
    ApplyObjectChain(set, 0, shown.time);
    TransformPoint(point, point);
  }
  // Column 3, row 2 is vertex 63, so its floats start at 189. Grid vertices keep their index when
  // faces split, so this stays the same vertex, but a face torn from it hangs on copies and no
  // longer follows. Only the position is set; the vertex keeps its velocity and its springs can
  // still break.
  std::memcpy(ClothFront(*cloth).vertices + 3 * (CLOTH_SIDE * f->row + f->column), point, sizeof point);
}

// Looks at the arguments alone, without a cloth or a mesh, so a vertex number that is too high is
// left to FixOn. The three tests do not depend on each other, so one command can have several
// problems reported.
void FixCheck(const CommandArguments& args) {
  const int32_t column = TruncToInt(ReadNumber(args.text[2]));
  const int32_t row = TruncToInt(ReadNumber(args.text[3]));
  if (column < 0 || column >= CLOTH_SIDE)
    CheckProblem("Grid column %i outside 0..29 in FX 'dyntuchfix'!", column);
  if (row < 0 || row >= CLOTH_SIDE) CheckProblem("Grid row %i outside 0..29 in FX 'dyntuchfix'!", row);
  const int32_t vertex = TruncToInt(ReadNumber(args.text[4]));
  if (vertex < 0)
    CheckProblem("Vertex %i not in the first object of '%s' in FX 'dyntuchfix'!", vertex, args.text[1]);
}

// --- dyntuchwind

struct WindBlock {
  float direction[3];
  float strength;
};

void WindOn(void* block, const CommandArguments& args) {
  auto* w = static_cast<WindBlock*>(block);
  // The direction is not normalised, so its length counts too: (0, 0, 2) at strength 0.1 blows
  // like (0, 0, 1) at 0.2.
  for (int k = 0; k < 3; ++k) w->direction[k] = ReadNumber(args.text[1 + k]);
  w->strength = ReadNumber(args.text[4]);
  // The result is not needed, since nothing follows that depends on the cloth.
  NeedsCloth("dyntuchwind");
}

// Pushes each front face along its normal by the part of the wind that meets it. The back faces
// are left out because they share these vertices and would double the push.
void WindStep(void* block) {
  const auto* w = static_cast<const WindBlock*>(block);
  ClothState* cloth = ActiveCloth();
  if (!cloth) return;
  const Mesh& mesh = ClothFront(*cloth);
  for (int32_t f = 0; f < mesh.faceCount; ++f) {
    const int32_t* corner = mesh.faces[f].vertexIndex;
    const float* p0 = mesh.vertices + 3 * corner[0];
    const float* p1 = mesh.vertices + 3 * corner[1];
    const float* p2 = mesh.vertices + 3 * corner[2];
    const float a[3] = {p0[0] - p2[0], p0[1] - p2[1], p0[2] - p2[2]};
    const float b[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const float length = Length(n);
    if (length == 0.0f) continue;  // a face of no area has no side to blow on
    // With the normal at unit length a face's area has no influence; a vertex collects one push
    // from each face that uses it.
    for (float& c : n) c /= length;
    // The normal enters here and again in the push, so its sign cancels and either winding is
    // blown the same way. With direction (0, 0, 1), strength 0.1 and n = (0.6, 0, 0.8), along is
    // 0.08 and each corner gains (0.048, 0, 0.064); a face edge-on to the wind gains nothing.
    const float along =
        w->strength * (n[0] * w->direction[0] + n[1] * w->direction[1] + n[2] * w->direction[2]);
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c) cloth->particles[corner[k]].velocity[c] += along * n[c];
  }
}

}  // namespace

const ClothBall& CurrentBall() { return ballState; }

// The count includes the effect's own name, so FILE is args.text[1] and VZ is args.text[8].
const FxOps FX_DYNTUCHBALL = {
    .on = BallOn,
    .off = BallOff,
    .draw = BallDraw,
    .step = BallStep,
    .reset = BallReset,
    .onArgs = 9,
    .onForm = "FxOn(dyntuchball, FILE.p3d, RADIUS, X, Y, Z, VX, VY, VZ)",
    .onFileArg = 1,
};

// There is no off function because the block holds only a name and numbers, with nothing to free.
const FxOps FX_DYNTUCHFIX = {
    .on = FixOn,
    .step = FixStep,
    .instanceSize = sizeof(FixBlock),
    .onArgs = 5,
    .onForm = "FxOn(dyntuchfix, SET, COLUMN, ROW, VERTEX)",
    .checkOn = FixCheck,
    .onSetArg = 1,
    .onSetText = "pd3d_object '%s' not found in FX 'dyntuchfix'!",
};

const FxOps FX_DYNTUCHWIND = {
    .on = WindOn,
    .step = WindStep,
    .instanceSize = sizeof(WindBlock),
    .onArgs = 5,
    .onForm = "FxOn(dyntuchwind, X, Y, Z, STRENGTH)",
};
