// World maps: frames per second on LQ_greenwood.bsp at 320 x 240 and 640 x 480
// turning a full circle in 128 frames (the classic "timerefresh" spin) from the
// player start and from two other fixed spots, with faces drawn and surfaces
// built per frame; the map's load time; a flight through the map that reports
// the most surface-cache descriptors in use (the cache holds 5000); and, as the
// peer, full-frame perspective fills through the world-face driver. The spin
// again with a dynamic light of either type at the eye, beside none. And the
// spin of 128 frames from the player start of LQ_start, LQ_greenwood and
// LQ_lqdm4_a6, the work of the map viewer (frame and depth cleared, the
// visibility walk, surfaces, faces): the figures docs/performance.md compares
// across builds.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bench_world.h"
#include "bsp/bsp_loader.h"
#include "bsp/draw_bsp.h"
#include "bsp/dynamic_light.h"
#include "bsp/entities.h"
#include "core/file.h"
#include "core/stackheap.h"
#include "pd3d/pd3d_state.h"
#include "raster/drivers.h"
#include "raster/raster.h"

namespace {

const std::string FOLDER = std::string(VELMORA_TESTDATA_DIR) + "/bsp/";
const std::string MAP = FOLDER + "LQ_greenwood.bsp";
constexpr float PI = 3.14159265f;

struct Spot {
  const char* name;
  float eye[3];  // engine coordinates: file x, file z (+ the eye height), file y
  float yaw;     // Quake angle in degrees
};

// The player start (origin + 22); a floor item (+ 46) and the intermission camera.
const Spot SPOTS[] = {
    {"start", {65, 50, 2212}, 270},
    {"supershotgun", {448, 46, 1344}, 0},
    {"intermission", {482, 21, -913}, 90},
};

struct World : BenchWorld {
  bool Open(int width, int height) { return BenchWorld::Open(FOLDER, "LQ_greenwood.bsp", width, height); }

  void Draw(const float* eye, float yaw) {
    std::fill(depth.begin(), depth.end(), 0);
    DrawBsp(frame.data(), eye[0], eye[1], eye[2], 0.0f, -(yaw - PI / 2), 0.0f);
  }
};

// The spin every spin bench runs: frame f of a full turn in 128 frames looks
// along yaw0 + 2 pi f / 128 (yawOffset is added to reach DrawBsp's angle), with
// the depth buffer (and, as the map viewer does, the frame when clearFrame)
// cleared first and beforeDraw() called just before each draw.
template <class BeforeDraw>
void SpinFrames(benchmark::State& state, BenchWorld& world, const float* eye, float yaw0, float yawOffset,
                bool clearFrame, BeforeDraw beforeDraw) {
  int64_t frames = 0, faces = 0, surfaces = 0;
  for (auto _ : state) {
    const float yaw = yaw0 + 2.0f * PI * static_cast<float>(frames % 128) / 128.0f;
    if (clearFrame) std::fill(world.frame.begin(), world.frame.end(), 0);
    std::fill(world.depth.begin(), world.depth.end(), 0);
    beforeDraw();
    DrawBsp(world.frame.data(), eye[0], eye[1], eye[2], 0.0f, -(yaw - yawOffset), 0.0f);
    faces += bspWorld.facesDrawn;
    surfaces += bspWorld.surfacesBuilt;
    ++frames;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["faces/frame"] = static_cast<double>(faces) / static_cast<double>(frames);
  state.counters["surfaces/frame"] = static_cast<double>(surfaces) / static_cast<double>(frames);
  FreeBsp();
}

void Spin(benchmark::State& state, const Spot& spot) {
  const int width = static_cast<int>(state.range(0)), height = width * 3 / 4;
  World world;
  if (!world.Open(width, height)) {
    state.SkipWithError("LQ_greenwood.bsp not found");
    return;
  }
  SpinFrames(state, world, spot.eye, spot.yaw * PI / 180.0f, PI / 2, false, [] {});
}

void BM_Spin(benchmark::State& state) { Spin(state, SPOTS[state.range(1)]); }
BENCHMARK(BM_Spin)
    ->ArgNames({"width", "spot"})
    ->ArgsProduct({{320, 640}, {0, 1, 2}})
    ->Iterations(128 * 4)
    ->Unit(benchmark::kMillisecond);

// The same spin with a dynamic light at the eye, armed before every draw as
// a SUN object does: none, type 1 (shadowed, radius 400: strength 100) or
// type 2 (factor 4: strength 100); lit faces are relit and rebuilt every frame.
void BM_SpinLit(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = width * 3 / 4;
  const int type = static_cast<int>(state.range(1));
  const Spot& spot = SPOTS[state.range(2)];
  World world;
  if (!world.Open(width, height)) {
    state.SkipWithError("LQ_greenwood.bsp not found");
    return;
  }
  SpinFrames(state, world, spot.eye, spot.yaw * PI / 180.0f, PI / 2, false, [&] {
    if (type == 1) SetLight1(400.0f, spot.eye[0], spot.eye[1], spot.eye[2]);
    if (type == 2) SetLight2(4.0f, spot.eye[0], spot.eye[1], spot.eye[2]);
  });
}
BENCHMARK(BM_SpinLit)
    ->ArgNames({"width", "light", "spot"})
    ->ArgsProduct({{320, 640}, {0, 1, 2}, {0, 2}})
    ->Iterations(128 * 4)
    ->Unit(benchmark::kMillisecond);

// A full turn in 128 frames from the map's first info_player_start, level.
void BM_StartSpin(benchmark::State& state) {
  static const char* const MAPS[] = {"LQ_start.bsp", "LQ_greenwood.bsp", "LQ_lqdm4_a6.bsp"};
  const char* map = MAPS[state.range(0)];
  const int width = static_cast<int>(state.range(1)), height = width * 3 / 4;
  BenchWorld world;
  std::vector<BspEntity> entities;
  std::string error;
  BspStart start;
  if (!world.Open(FOLDER, map, width, height) || !ReadBspEntities(map, &entities, &error) ||
      !FindPlayerStart(entities, &start)) {
    state.SkipWithError((std::string(map) + " not found or without a player start").c_str());
    return;
  }
  SpinFrames(state, world, start.eye, start.yaw, 0.0f, true, [] {});
}
BENCHMARK(BM_StartSpin)
    ->ArgNames({"map", "width"})
    ->ArgsProduct({{0, 1, 2}, {640, 320}})
    ->Iterations(128 * 4)
    ->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  World world;
  if (!world.Open(320, 240)) {
    state.SkipWithError("LQ_greenwood.bsp not found");
    return;
  }
  FreeBsp();
  for (auto _ : state) {
    if (ReadBspFile("LQ_greenwood.bsp") != BSP_LOADED) state.SkipWithError("load failed");
    FreeBsp();
  }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// A flight in straight lines through the items of the map (some through
// walls: an eye in solid space sees every leaf), 8 units a frame, turning.
void BM_Flight(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = width * 3 / 4;
  static const float WAY[][3] = {{65, 2212, 28},   {208, 1040, 264}, {-352, 800, 256},  {-320, 1552, 64},
                                 {-96, 1616, 192}, {176, 1136, 128}, {-184, 1104, 448}, {-66, 864, 536},
                                 {448, 1344, 0},   {432, 992, 0},    {-576, 1344, 0},   {-592, 48, 0},
                                 {-448, -576, 0},  {-64, -212, 99},  {288, -572, 0},    {-64, -768, 0},
                                 {482, -913, 21},  {448, 24, 8},     {46, 1628, 612},   {480, 2056, 424}};
  constexpr int WAYS = sizeof WAY / sizeof WAY[0];
  World world;
  if (!world.Open(width, height)) {
    state.SkipWithError("LQ_greenwood.bsp not found");
    return;
  }
  int64_t frames = 0, surfaces = 0;
  int32_t mostDescriptors = 0;
  for (auto _ : state) {
    int leg = 0;
    float along = 0;
    while (leg < WAYS - 1) {
      const float* a = WAY[leg];
      const float* b = WAY[leg + 1];
      const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
      const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (along >= length) {
        along -= length;
        ++leg;
        continue;
      }
      const float f = along / length;
      const float eye[3] = {a[0] + dx * f, a[2] + dz * f + 40.0f, a[1] + dy * f};
      world.Draw(eye, std::atan2(dy, dx) + 0.02f * static_cast<float>(frames));
      mostDescriptors = std::max(mostDescriptors, bspWorld.cache.count);
      surfaces += bspWorld.surfacesBuilt;
      ++frames;
      along += 8.0f;
    }
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["surfaces/frame"] = static_cast<double>(surfaces) / static_cast<double>(frames);
  state.counters["most_descriptors"] = mostDescriptors;
  state.counters["evictions"] = bspWorld.cache.evictions;
  FreeBsp();
}
BENCHMARK(BM_Flight)->Arg(320)->Arg(640)->Iterations(1)->Unit(benchmark::kMillisecond);

// The peer: the world-face driver filling the whole frame with two perspective
// triangles of a 64 x 64 surface at z = 100, with the depth test.
void BM_FullFrameFill(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = width * 3 / 4;
  World world;
  if (!world.Open(width, height)) {
    state.SkipWithError("LQ_greenwood.bsp not found");
    return;
  }
  std::vector<uint32_t> texture(64 * 64);
  for (size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<uint32_t>(i * 2654435761u);
  const float x = 101.0f, y = 101.0f * static_cast<float>(height) / static_cast<float>(width);
  const float quad[2][9] = {{-x, -y, 100, x, -y, 100, x, y, 100}, {-x, -y, 100, x, y, 100, -x, y, 100}};
  const float pairs[2][6] = {{0, 0, 0, 600, 450, 600}, {0, 0, 450, 600, 450, 0}};
  int64_t frames = 0;
  for (auto _ : state) {
    std::fill(world.depth.begin(), world.depth.end(), 0);
    for (int t = 0; t < 2; ++t) {
      WorldFace face;
      if (WorldFaceSetup(3, quad[t], pairs[t], &face))
        WorldFaceFill(face, world.frame.data(), {texture.data(), 64, 64});
    }
    ++frames;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  FreeBsp();
}
BENCHMARK(BM_FullFrameFill)->Arg(320)->Arg(640)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
