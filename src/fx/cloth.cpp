// The tearing cloth: building the net, its step, the face splits.

#include "fx/cloth.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/stackheap.h"
#include "core/vec3.h"
#include "fx/surface_set.h"
#include "pd3d/texture.h"

namespace {

// Simulates a square net of springs that falls, swings and tears, and keeps two face lists over
// one vertex array so that both sides can be drawn. BuildCloth fills the tables; StepCloth then
// runs the springs, the motion and the pins in that order. An overstretched spring goes through
// Tear to SplitClothFace, which appends to tables of fixed size and reports a full one through
// ClothStepResult. Positions live in the front mesh and velocities in the particles, matched by
// vertex index, while front and back faces are matched by face index, so a change must keep those
// pairs together.
constexpr float GRAVITY = -0.03f;
// Damping is applied after gravity is added, so a vertex that nothing holds approaches v = (v -
// 0.03) * 0.95, which is -0.57 per step.
constexpr float DAMPING = 0.95f;
constexpr float TEXELS_PER_CELL = 22.0f;

template <typename T>
T* TakeTable(int32_t count) {
  // The byte count is worked out in 32 bits; the largest table here is 14400 springs of 20 bytes,
  // 288000 bytes.
  auto* p = static_cast<T*>(pmalloc(count * static_cast<int32_t>(sizeof(T))));
  if (p) std::memset(p, 0, static_cast<size_t>(count) * sizeof(T));
  return p;
}

float* Position(ClothState& s, int32_t v) { return ClothFront(s).vertices + 3 * v; }

// Holds only for the grid's own vertices, 0 to 899, numbered row by row: index 61 is column 1, row
// 2, so origin + e1 + 2 * e2.
void GridPoint(const ClothState& s, int32_t index, float* out) {
  const auto c = static_cast<float>(index % CLOTH_SIDE), r = static_cast<float>(index / CLOTH_SIDE);
  for (int k = 0; k < 3; ++k) out[k] = s.origin[k] + c * s.e1[k] + r * s.e2[k];
}

// Appends a spring at its current length; 0 when the table is full.
int AddSpring(ClothState& s, int32_t i, int32_t j) {
  if (s.springCount >= CLOTH_MAX_SPRINGS) return 0;
  // The present distance becomes the rest length, so both vertices must already be in place, and a
  // spring added to a stretched cloth starts without tension.
  s.springs[s.springCount++] =
      ClothSpring{i, j, Distance3(Position(s, i), Position(s, j)), CLOTH_STIFFNESS, 1};
  return 1;
}

// Links each cell along its sides and both diagonals, each pair once: 2 * 841 diagonals and 2 *
// 870 sides make 3422 springs.
void BuildSprings(ClothState& s) {
  for (int32_t r = 0; r < CLOTH_SIDE; ++r)
    for (int32_t c = 0; c < CLOTH_SIDE; ++c) {
      const int32_t n = CLOTH_SIDE * r + c;
      const bool lastRow = r == CLOTH_SIDE - 1, lastColumn = c == CLOTH_SIDE - 1;
      if (!lastRow && !lastColumn) {
        AddSpring(s, n, n + CLOTH_SIDE + 1);
        AddSpring(s, n + 1, n + CLOTH_SIDE);
      }
      if (!lastColumn) AddSpring(s, n, n + 1);
      if (!lastRow) AddSpring(s, n, n + CLOTH_SIDE);
    }
}

// The back face: the front face with its first two corners exchanged.
Face Turned(const Face& f) {
  Face b = f;
  // Exchanging two corners reverses the winding; row and column move with their corner so that it
  // keeps its place in the texture.
  b.vertexIndex[0] = f.vertexIndex[1];
  b.vertexIndex[1] = f.vertexIndex[0];
  b.row[0] = f.row[1];
  b.row[1] = f.row[0];
  b.column[0] = f.column[1];
  b.column[1] = f.column[0];
  return b;
}

bool UsesBoth(const Face& f, int32_t i, int32_t j) {
  bool hasI = false, hasJ = false;
  for (int32_t v : f.vertexIndex) {
    hasI = hasI || v == i;
    hasJ = hasJ || v == j;
  }
  return hasI && hasJ;
}

int32_t FirstFaceUsing(ClothState& s, int32_t i, int32_t j) {
  const Mesh& front = ClothFront(s);
  for (int32_t f = 0; f < front.faceCount; ++f)
    if (UsesBoth(front.faces[f], i, j)) return f;
  return -1;
}

void SetVertexCount(ClothState& s, int32_t count) {
  ClothFront(s).vertexCount = count;
  ClothBack(s).vertexCount = count;
}

// Breaks the spring and splits every front face along it.
ClothStepResult Tear(ClothState& s, ClothSpring& spring) {
  spring.active = 0;
  const int32_t i = spring.i, j = spring.j;
  // Ends because a split moves the face onto new vertices and a removal drops it, so neither is
  // found again. A spring with no face along it simply goes inactive.
  for (int32_t u; (u = FirstFaceUsing(s, i, j)) >= 0;)
    if (const ClothStepResult r = SplitClothFace(s, u); r != CLOTH_STEPPED) return r;
  return CLOTH_STEPPED;
}

// d points from j to i, and length must not be zero. With rest 1, length 2, stiffness 0.2 and mass
// 1, w is -0.2, so each end gains 0.2 towards the other.
void Pull(ClothState& s, const ClothSpring& spring, const float* d, float length) {
  const float w = (spring.rest - length) * spring.stiffness;
  ClothParticle& a = s.particles[spring.i];
  ClothParticle& b = s.particles[spring.j];
  for (int k = 0; k < 3; ++k) {
    const float unit = d[k] / length;
    a.velocity[k] += unit * w / a.mass;
    b.velocity[k] -= unit * w / b.mass;
  }
}

// Everything but the textures.
void FreeClothTables(ClothState& s) {
  // The back set goes first because it uses the front's vertex arrays. The null tests let
  // BuildCloth call this when only some of the tables were made.
  if (s.back.objects) FreeSharedSurfaceSet(&s.back);
  if (s.front.objects) FreeSurfaceSet(&s.front);
  for (void* table :
       {static_cast<void*>(s.particles), static_cast<void*>(s.springs), static_cast<void*>(s.splitMarks)})
    if (table) pfree(table);
  s.particles = nullptr;
  s.springs = nullptr;
  s.splitMarks = nullptr;
  s.springCount = 0;
}

}  // namespace

uint32_t ClothFaceFlags(int32_t faceKind) {
  constexpr uint32_t FLAGS[] = {0x1004, 0x200, 0x100c, 0x1008};
  return faceKind >= 0 && faceKind < 4 ? FLAGS[faceKind] : 0;
}

Mesh& ClothFront(ClothState& state) { return SurfaceMesh(state.front); }
Mesh& ClothBack(ClothState& state) { return SurfaceMesh(state.back); }

int BuildCloth(ClothState& s, const ClothSettings& settings) {
  const uint32_t flags = ClothFaceFlags(settings.faceKind);
  if (flags == 0) return 0;
  s.particles = TakeTable<ClothParticle>(CLOTH_MAX_VERTICES);
  s.springs = TakeTable<ClothSpring>(CLOTH_MAX_SPRINGS);
  s.splitMarks = TakeTable<int32_t>(CLOTH_FACES);
  if (!s.particles || !s.springs || !s.splitMarks ||
      !CreateSurfaceSet(&s.front, SurfaceSize{CLOTH_MAX_VERTICES, CLOTH_FACES}) ||
      !CreateSharedSurfaceSet(&s.back, s.front, CLOTH_FACES)) {
    FreeClothTables(s);
    return 0;
  }
  s.tearFactor = settings.tearFactor;
  s.pinOption = settings.pinOption;
  s.faceKind = settings.faceKind;
  s.springCount = 0;
  for (int k = 0; k < 3; ++k) {
    s.origin[k] = settings.p0[k];
    // 29 steps join 30 vertices, so vertex 29 lands on p1 and vertex 870 on p2.
    s.e1[k] = (settings.p1[k] - settings.p0[k]) / 29.0f;
    s.e2[k] = (settings.p2[k] - settings.p0[k]) / 29.0f;
  }
  SetVertexCount(s, CLOTH_GRID_VERTICES);
  for (int32_t v = 0; v < CLOTH_GRID_VERTICES; ++v) {
    GridPoint(s, v, Position(s, v));
    const int32_t r = v / CLOTH_SIDE, c = v % CLOTH_SIDE;
    // Fixes columns 0, 8, 16 and 24 of the last row, which are vertices 870, 878, 886 and 894.
    s.particles[v] = ClothParticle{{0, 0, 0}, 1.0f, r == CLOTH_SIDE - 1 && c % 8 == 0 ? PIN_FIXED : PIN_FREE};
  }
  BuildSprings(s);
  // Textures are taken only after the allocations have succeeded, so the failure path above has
  // none to release.
  s.texture = LoadTexture(settings.texture);
  AddTextureRef(s.texture);
  s.secondTexture = 0;
  if (settings.faceKind == 1) {
    s.secondTexture = LoadMapTexture(settings.map);
    AddTextureRef(s.secondTexture);
  }
  Mesh& front = ClothFront(s);
  Mesh& back = ClothBack(s);
  SetGridFaces(front, CLOTH_SIDE,
               GridLook{s.texture, s.secondTexture, flags, TEXELS_PER_CELL, TEXELS_PER_CELL});
  for (int32_t f = 0; f < CLOTH_FACES; ++f) back.faces[f] = Turned(front.faces[f]);
  return 1;
}

void FreeCloth(ClothState& s) {
  // Decided from front.objects, so it has to come before the tables are freed.
  if (ClothBuilt(s)) {
    ReleaseTexture(s.texture);
    if (s.faceKind == 1) ReleaseTexture(s.secondTexture);
  }
  FreeClothTables(s);
}

ClothStepResult SplitClothFace(ClothState& s, int32_t u) {
  Mesh& front = ClothFront(s);
  Mesh& back = ClothBack(s);
  if (s.splitMarks[u]) {
    // The last face fills the gap in both lists, so an index still names a matching front and back
    // face. The removed face's vertices and springs stay in their tables.
    const int32_t last = --front.faceCount;
    --back.faceCount;
    front.faces[u] = front.faces[last];
    back.faces[u] = back.faces[last];
    return CLOTH_STEPPED;
  }
  // Both limits are tested before anything changes, so a refusal leaves the tables as they were.
  // From 900 vertices, 900 splits reach 3600 exactly and the next one is refused.
  if (front.vertexCount + 3 > CLOTH_MAX_VERTICES) return CLOTH_TOO_MANY_VERTICES;
  if (s.springCount + 3 > CLOTH_MAX_SPRINGS) return CLOTH_TOO_MANY_SPRINGS;
  s.splitMarks[u] = 1;
  Face& face = front.faces[u];
  int32_t corner[3];
  for (int k = 0; k < 3; ++k) {
    const int32_t from = face.vertexIndex[k];
    const int32_t n = front.vertexCount;
    SetVertexCount(s, n + 1);
    std::memcpy(Position(s, n), Position(s, from), 3 * sizeof(float));
    s.particles[n] = s.particles[from];
    // The copy keeps the velocity and mass of its source but not its pin, so a face torn from a
    // fixed vertex comes loose, and GridPoint is never asked for an index beyond the grid.
    s.particles[n].pin = PIN_TORN_COPY;
    face.vertexIndex[k] = corner[k] = n;
  }
  Face& turned = back.faces[u];
  turned.vertexIndex[0] = corner[1];
  turned.vertexIndex[1] = corner[0];
  turned.vertexIndex[2] = corner[2];
  AddSpring(s, corner[0], corner[1]);
  AddSpring(s, corner[1], corner[2]);
  AddSpring(s, corner[2], corner[0]);
  return CLOTH_STEPPED;
}

ClothStepResult StepCloth(ClothState& s) {
  // Springs added by a split in this pass are visited in it too.
  for (int32_t n = 0; n < s.springCount; ++n) {
    ClothSpring& spring = s.springs[n];
    if (!spring.active) continue;
    const float* pi = Position(s, spring.i);
    const float* pj = Position(s, spring.j);
    const float d[3] = {pi[0] - pj[0], pi[1] - pj[1], pi[2] - pj[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // With rest 1 and tear factor 4, length 4 still pulls and 4.1 breaks. A spring with a fixed
    // end pulls at any length.
    if (length > spring.rest * s.tearFactor && s.particles[spring.i].pin != PIN_FIXED &&
        s.particles[spring.j].pin != PIN_FIXED) {
      if (const ClothStepResult r = Tear(s, spring); r != CLOTH_STEPPED) return r;
    } else if (length > 0.0f) {  // two vertices in one place pull in no direction
      Pull(s, spring, d, length);
    }
  }
  // Read after the spring pass so that corners split off in this step move as well.
  const int32_t count = ClothFront(s).vertexCount;
  for (int32_t v = 0; v < count; ++v) {
    float* p = Position(s, v);
    float* velocity = s.particles[v].velocity;
    for (int k = 0; k < 3; ++k) p[k] += velocity[k];
    velocity[1] += GRAVITY;
    for (int k = 0; k < 3; ++k) velocity[k] *= DAMPING;
  }
  // Without this option fixed vertices move like the others, and their pin only keeps their
  // springs from breaking.
  if (s.pinOption != 0)
    for (int32_t v = 0; v < count; ++v)
      if (s.particles[v].pin == PIN_FIXED) GridPoint(s, v, Position(s, v));
  return CLOTH_STEPPED;
}
