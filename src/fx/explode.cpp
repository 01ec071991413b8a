// "explode": the pieces, their flight and bounce, and the restore.

#include "fx/explode.h"

#include <cmath>
#include <cstring>

#include "bsp/bsp_loader.h"
#include "core/stackheap.h"
#include "fx/effects.h"
#include "pd3d/random.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/p3d_commands.h"

namespace {

// Blows a loaded set apart: On copies the vertices of its MODEL meshes and gives each piece a
// centre, spin and velocity, Step moves only those piece records, Draw rebuilds the set's vertices
// from them, and Off copies the saved vertices back. The meshes stay in the registry's set and are
// rewritten in place, so the saved copies alone hold the original shape while the effect runs. Off
// writes into the set, so instances must go before their set is freed.
constexpr float GRAVITY = -0.04f;
constexpr float BOUNCE = -0.7f;  // vertical speed kept, reversed
constexpr float BOUNCE_SIDEWAYS = 0.9f;
constexpr float BOUNCE_SPIN = 0.5f;
constexpr float MIN_SIDEWAYS = 1.0f / 15.0f;

// The cast holds only for KIND_MODEL objects; Draw and Off rely on TakePieces having stored only
// such indices.
Mesh& MeshOf(pd3d_object& set, int32_t objectIndex) {
  return *static_cast<Mesh*>(set.objects[objectIndex].data);
}

// Gives back the copies and the table; the block then holds no pieces.
void FreePieces(ExplodeBlock& b) {
  // saved is null for a mesh without vertices and for pieces not reached before a failed
  // allocation, so each is tested.
  for (int32_t i = 0; i < b.pieceCount; ++i)
    if (b.pieces[i].saved) pfree(b.pieces[i].saved);
  if (b.pieces) pfree(b.pieces);
  b.pieces = nullptr;
  b.pieceCount = 0;
}

// A value strictly between -1/15 and 1/15, other than 0, moves out to the nearer bound.
float AtLeastSideways(float v) {
  if (v > 0.0f && v < MIN_SIDEWAYS) return MIN_SIDEWAYS;
  if (v < 0.0f && v > -MIN_SIDEWAYS) return -MIN_SIDEWAYS;
  return v;
}

// Centre, spin and saved copy of each piece; 0 after the script exception.
int TakePieces(ExplodeBlock& b, pd3d_object& set, const char* name) {
  float sum[3] = {0, 0, 0};
  int32_t filled = 0;  // pieces with vertices: they make the common centre
  // o runs over all objects but p over models only, so the kind test must match the one On sized
  // the table with.
  for (int32_t o = 0, p = 0; o < ObjectCount(set); ++o) {
    if (set.objects[o].kind != KIND_MODEL) continue;
    ExplodePiece& piece = b.pieces[p++];
    const Mesh& mesh = MeshOf(set, o);
    piece.objectIndex = o;
    for (int c = 0; c < 3; ++c) piece.spin[c] = static_cast<float>(RandomBelow(200) - 100) / 1000.0f;
    if (mesh.vertexCount <= 0) continue;  // nothing to move, no centre
    piece.saved = static_cast<float*>(pmalloc(mesh.vertexCount * 3 * static_cast<int32_t>(sizeof(float))));
    if (!piece.saved) {
      ScriptException("Out of mem in FX 'explode'!");
      return 0;
    }
    std::memcpy(piece.saved, mesh.vertices, static_cast<size_t>(mesh.vertexCount) * 3 * sizeof(float));
    for (int c = 0; c < 3; ++c) {
      float s = 0.0f;
      for (int32_t k = 0; k < mesh.vertexCount; ++k) s += mesh.vertices[3 * k + c];
      piece.centre[c] = s / static_cast<float>(mesh.vertexCount);
      piece.position[c] = piece.centre[c];
      sum[c] += piece.centre[c];
    }
    ++filled;
  }
  if (filled == 0) {
    ScriptExceptionf("P3d '%s' has nothing to explode in FX 'explode'!", name);
    return 0;
  }
  // A mean of piece centres, not of vertices: centres at x = 0 and x = 10 give 5 however many
  // vertices either mesh has.
  for (int c = 0; c < 3; ++c) b.centre[c] = sum[c] / static_cast<float>(filled);
  return 1;
}

// Away from the common centre; a piece at the centre goes straight up.
void Launch(ExplodeBlock& b) {
  for (int32_t i = 0; i < b.pieceCount; ++i) {
    ExplodePiece& p = b.pieces[i];
    float d[3];
    for (int c = 0; c < 3; ++c) d[c] = p.centre[c] - b.centre[c];
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length > 0.0f) {
      for (float& v : d) v /= length;
    } else {
      d[0] = 0.0f;
      d[1] = 1.0f;
      d[2] = 0.0f;
    }
    // With RandomBelow(1000) giving 0 to 999, the sideways factor is -500 to 499 and takes either
    // sign; the vertical one is -100 to 899, which at d[1] = 1 gives about -0.33 to 3 per step.
    p.velocity[0] = AtLeastSideways(static_cast<float>(RandomBelow(1000) - 500) * d[0] / 300.0f);
    p.velocity[1] = static_cast<float>(RandomBelow(1000) - 100) * d[1] / 300.0f;
    p.velocity[2] = AtLeastSideways(static_cast<float>(RandomBelow(1000) - 500) * d[2] / 300.0f);
  }
}

void On(void* block, const CommandArguments& args) {
  auto* b = static_cast<ExplodeBlock*>(block);
  const char* name = args.text[1];
  b->set = FindP3dSlot(name);
  if (b->set < 0) {
    ScriptExceptionf("P3d '%s' not loaded in FX 'explode'!", name);
    return;
  }
  pd3d_object& set = p3dRegistry.slots[b->set].set;
  int32_t models = 0;
  for (int32_t o = 0; o < ObjectCount(set); ++o) models += set.objects[o].kind == KIND_MODEL;
  b->pieces = static_cast<ExplodePiece*>(pmalloc(models * static_cast<int32_t>(sizeof(ExplodePiece))));
  if (!b->pieces) {
    ScriptException("Out of mem in FX 'explode'!");
    return;
  }
  // Zeroed before pieceCount is set, so FreePieces finds null rather than stray pointers if
  // TakePieces stops halfway; the angles also start at 0 this way.
  std::memset(b->pieces, 0, static_cast<size_t>(models) * sizeof(ExplodePiece));
  b->pieceCount = models;
  if (!TakePieces(*b, set, name)) {
    FreePieces(*b);  // nothing was moved yet
    return;
  }
  Launch(*b);
}

void Step(void* block) {
  auto* b = static_cast<ExplodeBlock*>(block);
  if (BspLoaded())
    for (int32_t i = 0; i < b->pieceCount; ++i) {
      ExplodePiece& p = b->pieces[i];
      // Tested before the move and on the centre alone: at y = 0.5 with speed -0.6 the next y
      // would be -0.1, so the speed turns to 0.42 and the piece rises to 0.92 in this same step.
      if (p.position[1] > 0.0f && p.position[1] + p.velocity[1] < 0.0f) {
        p.velocity[1] *= BOUNCE;
        p.velocity[0] *= BOUNCE_SIDEWAYS;
        p.velocity[2] *= BOUNCE_SIDEWAYS;
        for (float& s : p.spin) s *= BOUNCE_SPIN;
      }
    }
  for (int32_t i = 0; i < b->pieceCount; ++i) {
    ExplodePiece& p = b->pieces[i];
    for (int c = 0; c < 3; ++c) {
      p.position[c] += p.velocity[c];
      p.angles[c] += p.spin[c];
    }
    // Added after the move, so the speed tested for the bounce is the one the move used.
    p.velocity[1] += GRAVITY;
  }
}

void Draw(void* block, const FxDraw&) {
  auto* b = static_cast<ExplodeBlock*>(block);
  // b->set is negative after an FxOn that found no set, so the slot is looked up only when there
  // are pieces.
  if (b->pieceCount == 0) return;
  pd3d_object& set = p3dRegistry.slots[b->set].set;
  for (int32_t i = 0; i < b->pieceCount; ++i) {
    const ExplodePiece& p = b->pieces[i];
    if (!p.saved) continue;
    Mesh& mesh = MeshOf(set, p.objectIndex);
    // Worked out from the saved copy each time, so rounding does not pile up from draw to draw;
    // the vertex count must still be the one the copy was sized for.
    for (int32_t k = 0; k < mesh.vertexCount; ++k) {
      float v[3], turned[3];
      for (int c = 0; c < 3; ++c) v[c] = p.saved[3 * k + c] - p.centre[c];
      ExplodeRotate(v, p.angles, turned);
      for (int c = 0; c < 3; ++c) mesh.vertices[3 * k + c] = turned[c] + p.position[c];
    }
  }
}

void Off(void* block) {
  auto* b = static_cast<ExplodeBlock*>(block);
  if (b->pieceCount > 0) {
    pd3d_object& set = p3dRegistry.slots[b->set].set;
    for (int32_t i = 0; i < b->pieceCount; ++i) {
      const ExplodePiece& p = b->pieces[i];
      if (!p.saved) continue;
      Mesh& mesh = MeshOf(set, p.objectIndex);
      std::memcpy(mesh.vertices, p.saved, static_cast<size_t>(mesh.vertexCount) * 3 * sizeof(float));
    }
  }
  FreePieces(*b);
}

bool WorksOn(const void* block, int32_t p3dSlot) {
  const auto* b = static_cast<const ExplodeBlock*>(block);
  return b && b->set == p3dSlot;
}

}  // namespace

// Angles are in radians: with c = pi/2 and the others 0, (1, 0, 0) becomes (0, 1, 0). All of v is
// read before out is written, so both may be the same array.
void ExplodeRotate(const float* v, const float* angles, float* out) {
  const float a = angles[0], b = angles[1], c = angles[2];
  const float x1 = v[0] * std::cos(b) + v[2] * std::sin(b);
  const float z1 = v[2] * std::cos(b) - v[0] * std::sin(b);
  const float x2 = x1 * std::cos(c) - v[1] * std::sin(c);
  const float y2 = x1 * std::sin(c) + v[1] * std::cos(c);
  out[0] = x2;
  out[1] = y2 * std::cos(a) - z1 * std::sin(a);
  out[2] = y2 * std::sin(a) + z1 * std::cos(a);
}

namespace {

// Switches off, in every universe, the instances working on the set in this
// registry slot (before the set is freed).
void SwitchOffExplodesOf(int32_t p3dSlot) { SwitchOffInstances(FindFxType("explode"), WorksOn, p3dSlot); }

}  // namespace

const FxOps FX_EXPLODE = {
    .on = On,
    .off = Off,
    .draw = Draw,
    .step = Step,
    .p3dKilled = SwitchOffExplodesOf,
    .instanceSize = sizeof(ExplodeBlock),
    .onArgs = 2,
    .onForm = "FxOn(explode, SET)",
    .onSetArg = 1,
    .onSetText = "P3d '%s' not loaded in FX 'explode'!",
};
