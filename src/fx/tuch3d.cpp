// "tuch3d": a flat sheet that shows the picture behind it and ripples.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/fixmath.h"
#include "core/stackheap.h"
#include "fx/effects.h"
#include "fx/frame_texture.h"
#include "fx/fx_check.h"
#include "fx/instance_count.h"
#include "fx/surface_set.h"
#include "fx/surface_views.h"
#include "pd3d/matrix.h"
#include "pd3d/pd3d.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/texture.h"
#include "script/check.h"
#include "script/command.h"
#include "script/number.h"

namespace {

constexpr int32_t N = 10;
constexpr int32_t CENTRE = 5 * N + 5;
constexpr int32_t KINDS = 3;
// Face flags by the sheet's kind: affine copy; 1 adds its texture's texels,
// 2 adds glowing edges.
constexpr uint32_t KIND_FLAGS[KINDS] = {0x1001, 0x21201, 0x3001};
constexpr char SLOT_NAME[] = "$tuch$";

// The plane through the two corners: the two axes spanning it and the one
// the ripples move along.
struct Plane {
  int32_t u, w, normal;
};

struct TuchState {
  pd3d_object set;  // empty while there is no sheet
  WavePoint waves[N * N];
  float rest[N * N][3];
  float camera[N * N][3];
  Plane plane;
  float base;         // the plane's coordinate on its normal axis
  float phase;        // keeps its value from one sheet to the next
  int32_t slot;       // the "$tuch$" slot, kept for the next sheet; 0 before the first
  int32_t instances;  // the last off frees the sheet
};

TuchState tuchState;

void Reset() { tuchState = TuchState{}; }

bool Built() { return tuchState.set.objects != nullptr; }

// 1, or 0 when the corners differ in all three coordinates.
int PlaneOf(const float* a, const float* b, Plane* plane) {
  if (a[0] != b[0] && a[1] != b[1]) {
    if (a[2] != b[2]) return 0;
    *plane = Plane{0, 1, 2};
  } else if (a[0] != b[0]) {
    *plane = Plane{0, 2, 1};
  } else {
    *plane = Plane{1, 2, 0};
  }
  return 1;
}

int KindOf(const char* text) {
  const int32_t kind = TruncToInt(ReadNumber(text));
  return kind >= 0 && kind < KINDS ? kind : -1;
}

// The picture goes; the slot keeps its name and stays held, so no texture
// loaded meanwhile takes it, and the next sheet draws into it again.
void EmptySlot() {
  TuchState& s = tuchState;
  if (s.slot <= 0 || !pd3dState.textures[s.slot].pixels) return;
  FreeTexture(s.slot);
  TextureSlot& slot = pd3dState.textures[s.slot];
  std::snprintf(slot.name, sizeof slot.name, "%s", SLOT_NAME);
  slot.references = PERMANENT_REFERENCES;
}

// The sheet and its picture go; the slot stays for the next sheet.
void Release() {
  TuchState& s = tuchState;
  if (Built()) FreeSet(&s.set);
  std::memset(&s.set, 0, sizeof s.set);
  EmptySlot();
}

// The "$tuch$" slot with a new 512 x 256 picture: the earlier sheet's slot
// again when there is one. 1, or 0 when memory or the table ran out.
int TakeSlot() {
  TuchState& s = tuchState;
  constexpr int32_t bytes = FRAME_TEXTURE_WIDTH * FRAME_TEXTURE_HEIGHT * 4;
  auto* pixels = static_cast<uint32_t*>(pmalloc(bytes));
  if (!pixels) return 0;
  std::memset(pixels, 0, bytes);
  if (s.slot > 0) {
    TextureSlot& slot = pd3dState.textures[s.slot];
    slot.pixels = pixels;
    std::snprintf(slot.name, sizeof slot.name, "%s", SLOT_NAME);
    slot.width = FRAME_TEXTURE_WIDTH;
    slot.height = FRAME_TEXTURE_HEIGHT;
    slot.references = PERMANENT_REFERENCES;
    slot.texelBytes = 4;
    return 1;
  }
  const int32_t index = AddPermanentSlot(pixels, FRAME_TEXTURE_WIDTH, FRAME_TEXTURE_HEIGHT, SLOT_NAME);
  if (index < 0) {
    pfree(pixels);
    return 0;
  }
  s.slot = index;
  return 1;
}

int Build(const CommandArguments& args) {
  TuchState& s = tuchState;
  float a[3], b[3];
  for (int i = 0; i < 3; ++i) {
    a[i] = ReadNumber(args.text[1 + i]);
    b[i] = ReadNumber(args.text[4 + i]);
  }
  const int32_t kind = KindOf(args.text[8]);
  if (kind < 0 || !PlaneOf(a, b, &s.plane)) return 0;
  if (!TakeSlot()) return 0;
  if (!CreateSurfaceSet(&s.set, SurfaceSize{N * N, GridFaceCount(N)})) {
    EmptySlot();
    return 0;
  }
  const Plane& p = s.plane;
  s.base = a[p.normal];
  const float su = (b[p.u] - a[p.u]) / 9.0f, sw = (b[p.w] - a[p.w]) / 9.0f;
  Mesh& mesh = SurfaceMesh(s.set);
  for (int32_t r = 0; r < N; ++r)
    for (int32_t c = 0; c < N; ++c) {
      float* rest = s.rest[r * N + c];
      rest[p.u] = a[p.u] + static_cast<float>(c) * su;
      rest[p.w] = a[p.w] + static_cast<float>(r) * sw;
      rest[p.normal] = s.base;
      std::memcpy(mesh.vertices + 3 * (r * N + c), rest, sizeof s.rest[0]);
    }
  const int32_t second = kind == 1 ? LoadTexture(args.text[7]) : 0;
  SetGridFaces(mesh, N, GridLook{s.slot, second, KIND_FLAGS[kind], su, sw});
  for (int32_t f = 0; f < mesh.faceCount; ++f) AddTextureRef(second);  // FreeSet gives one back per face
  for (WavePoint& w : s.waves) w = WavePoint{};
  return 1;
}

void On(void*, const CommandArguments& args) {
  ++tuchState.instances;
  Release();  // an earlier sheet goes as its off would take it
  if (!Build(args)) std::fputs("- can't init tuch in fx 'tuch3d'!\n", stdout);
}

void Off(void*) {
  TuchState& s = tuchState;
  if (!LastInstanceOff(s.instances)) return;
  Release();
}

void Step(void*) {
  TuchState& s = tuchState;
  if (!Built()) return;
  s.phase += 0.03f;
  s.waves[CENTRE].height = 6.0f * std::sin(3.0f * s.phase);
  WaveStep(s.waves, N, true, WaveDisplacement{SurfaceMesh(s.set).vertices, s.plane.normal, s.base});
}

// Screen position in the 320 x 240 picture the texture holds; a point at
// z = 0 maps to 0.
float Projected(float value, float z) { return z == 0.0f ? 0.0f : value * 160.0f / z; }

void Draw(void*, const FxDraw& target) {
  TuchState& s = tuchState;
  if (!Built()) return;
  // Frame sizes other than the show's leave the picture as it was.
  CopyFrameToTexture(target.frame, target.width, target.height, pd3dState.textures[s.slot].pixels);
  for (int32_t i = 0; i < N * N; ++i) TransformPoint(s.camera[i], s.rest[i]);
  Mesh& mesh = SurfaceMesh(s.set);
  for (int32_t f = 0; f < mesh.faceCount; ++f) {
    Face& face = mesh.faces[f];
    for (int v = 0; v < 3; ++v) {
      const float* p = s.camera[face.vertexIndex[v]];
      face.column[v] = Projected(p[0], p[2]) + 160.0f;
      face.row[v] = 120.0f - Projected(p[1], p[2]);
    }
  }
  TransformSet(&s.set);
  DrawSet(target.frame, &s.set);
}

void Check(const CommandArguments& args) {
  const int32_t kind = KindOf(args.text[8]);
  float a[3], b[3];
  for (int i = 0; i < 3; ++i) {
    a[i] = ReadNumber(args.text[1 + i]);
    b[i] = ReadNumber(args.text[4 + i]);
  }
  Plane plane;
  if (kind < 0) CheckProblem("- can't init tuch in fx 'tuch3d'! (kind is not 0, 1 or 2)");
  if (!PlaneOf(a, b, &plane))
    CheckProblem("- can't init tuch in fx 'tuch3d'! (corners differ in x, y and z)");
  if (kind == 1) CheckFileArgument(args, 7);
}

}  // namespace

const pd3d_object* TuchSurface() { return Built() ? &tuchState.set : nullptr; }
const WavePoint* TuchWaves() { return Built() ? tuchState.waves : nullptr; }
int32_t TuchTexture() { return tuchState.slot; }

const FxOps FX_TUCH3D = {
    .on = On,
    .off = Off,
    .draw = Draw,
    .step = Step,
    .reset = Reset,
    .onArgs = 9,
    .onForm = "FxOn(tuch3d, X1, Y1, Z1, X2, Y2, Z2, TEXTURE, KIND)",
    .checkOn = Check,
};
