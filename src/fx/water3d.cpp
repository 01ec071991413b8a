// "water3d": a square water surface with waves, a drop falling into its
// middle in the first steps the effect runs; "water3dtouch" pushes it.

#include <cmath>

#include "core/fixmath.h"
#include "fx/effects.h"
#include "fx/fx_check.h"
#include "fx/instance_count.h"
#include "fx/surface_set.h"
#include "fx/surface_views.h"
#include "pd3d/pd3d.h"
#include "pd3d/texture.h"
#include "script/check.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/number.h"

namespace {

constexpr int32_t N = 20;
constexpr int32_t CENTRE = 10 * N + 10;
constexpr float DROP_END = 6.283184f;

struct WaterState {
  pd3d_object set;  // empty (no objects) while there is no surface
  WavePoint waves[N * N];
  float x1, z1, x2, z2, height;
  float dropClock;    // never reset while the program runs
  int32_t instances;  // the last off frees the surface
};

WaterState waterState;

void Reset() { waterState = WaterState{}; }

bool Built() { return waterState.set.objects != nullptr; }

// Face flags by mode: both map the texture from the normals; mode 0 also
// blends the surface 50 % in the overlay pass.
int ModeFlags(const char* text, uint32_t* flags) {
  const auto mode = static_cast<uint32_t>(TruncToInt(ReadNumber(text)));
  if (mode > 1) return 0;
  *flags = mode == 0 ? 13u : 5u;
  return 1;
}

// The two textures were taken once for the whole surface.
void Release() {
  WaterState& s = waterState;
  if (!Built()) return;
  const Face& face = SurfaceMesh(s.set).faces[0];
  ReleaseTexture(face.texture);
  ReleaseTexture(face.secondTexture);
  FreeSurfaceSet(&s.set);
}

void On(void*, const CommandArguments& args) {
  WaterState& s = waterState;
  ++s.instances;
  uint32_t flags = 0;
  if (!ModeFlags(args.text[8], &flags)) {
    ScriptException("Unknown mode in fx 'water3d'");
    return;
  }
  Release();  // an earlier surface goes as its off would take it
  s.x1 = ReadNumber(args.text[1]);
  s.z1 = ReadNumber(args.text[2]);
  s.x2 = ReadNumber(args.text[3]);
  s.z2 = ReadNumber(args.text[4]);
  s.height = ReadNumber(args.text[5]);
  if (!CreateSurfaceSet(&s.set, SurfaceSize{N * N, GridFaceCount(N)})) {
    ScriptException("can't make water in fx 'water3d'");
    return;
  }
  Mesh& mesh = SurfaceMesh(s.set);
  const float sa = (s.x2 - s.x1) / 19.0f, sb = (s.z2 - s.z1) / 19.0f;
  for (int32_t r = 0; r < N; ++r)
    for (int32_t c = 0; c < N; ++c) {
      float* v = mesh.vertices + 3 * (r * N + c);
      v[0] = s.x1 + static_cast<float>(c) * (s.x2 - s.x1) / 19.0f;
      v[1] = s.height;
      v[2] = s.z1 + static_cast<float>(r) * (s.z2 - s.z1) / 19.0f;
    }
  const int32_t texture = LoadTexture(args.text[6]);
  const int32_t map = LoadMapTexture(args.text[7]);
  AddTextureRef(texture);
  AddTextureRef(map);
  SetGridFaces(mesh, N, GridLook{texture, map, flags, sa, sb});
  for (WavePoint& p : s.waves) p = WavePoint{};
}

void Off(void*) {
  WaterState& s = waterState;
  if (!LastInstanceOff(s.instances)) return;
  Release();
}

void Step(void*) {
  WaterState& s = waterState;
  s.dropClock += 0.001f;
  if (!Built()) return;
  const float phase = 50.0f * s.dropClock;
  s.waves[CENTRE].height =
      phase > 0.0f && phase < DROP_END ? 30.0f * std::sin(phase) * (1.0f - s.dropClock) : 0.0f;
  WaveStep(s.waves, N, false, WaveDisplacement{SurfaceMesh(s.set).vertices, 1, s.height});
}

void Draw(void*, const FxDraw& target) {
  WaterState& s = waterState;
  if (!Built()) return;
  TransformSet(&s.set);
  DrawSet(target.frame, &s.set);
}

void Check(const CommandArguments& args) {
  uint32_t flags;
  if (!ModeFlags(args.text[8], &flags)) CheckProblem("Unknown mode in fx 'water3d'");
  CheckFileArgument(args, 7);
}

// Grid index (column or row) of a position along one side, or -1 outside
// the grid or on a side of no length.
int32_t GridIndex(float at, float from, float to) {
  if (to == from) return -1;
  const float g = (at - from) / (to - from) * 19.0f;
  if (!(g > -1.0f && g < 20.0f)) return -1;  // truncation keeps 0 .. 19
  return TruncToInt(g);
}

// Pushes the vertex under (x, z) and its neighbours inside the grid; with no
// water on, nothing happens.
void TouchOn(void*, const CommandArguments& args) {
  WaterState& s = waterState;
  if (!Built()) return;
  const int32_t c = GridIndex(ReadNumber(args.text[1]), s.x1, s.x2);
  const int32_t r = GridIndex(ReadNumber(args.text[2]), s.z1, s.z2);
  if (c < 0 || r < 0) return;
  const float strength = ReadNumber(args.text[3]);
  s.waves[r * N + c].velocity += 10.0f * strength;
  constexpr int32_t AROUND[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
  for (const auto& d : AROUND) {
    const int32_t nr = r + d[0], nc = c + d[1];
    if (nr >= 0 && nr < N && nc >= 0 && nc < N) s.waves[nr * N + nc].velocity += 5.0f * strength;
  }
}

}  // namespace

const pd3d_object* WaterSurface() { return Built() ? &waterState.set : nullptr; }
const WavePoint* WaterWaves() { return Built() ? waterState.waves : nullptr; }

const FxOps FX_WATER3D = {
    .on = On,
    .off = Off,
    .draw = Draw,
    .step = Step,
    .reset = Reset,
    .onArgs = 9,
    .onForm = "FxOn(water3d, X1, Z1, X2, Z2, HEIGHT, TEXTURE, MAP, MODE)",
    .onFileArg = 6,
    .checkOn = Check,
};

const FxOps FX_WATER3DTOUCH = {
    .on = TouchOn,
    .onArgs = 4,
    .onForm = "FxOn(water3dtouch, X, Z, STRENGTH)",
};
