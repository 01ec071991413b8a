// Cost per fixed step of the tearing cloth, beside the 20 ms a fixed step
// lasts (counter "of_step": the share of it one step takes, printed with SI
// prefixes and an "s": 4.05ms is 0.00405 of a step): a fresh cloth of 900
// vertices and 3422 springs, and the tables at their full size, 3600
// vertices and 14400 springs (springs at rest length, so none breaks and the
// counts stay; the counters show them).

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench_scene.h"
#include "core/stackheap.h"
#include "fx/cloth.h"
#include "pd3d/pd3d.h"
#include "step_share.h"

namespace {

BenchEngine& TheEngine() {
  static BenchEngine engine("cloth");
  return engine;
}

// A hanging cloth held at its pins.
void Build(ClothState& s) {
  TheEngine();
  const ClothSettings settings{{-30, -30, 80}, {30, -30, 80}, {-30, 30, 80}, "none.bmp", "none.bmp", 0, 1,
                               1000.0f};
  if (!BuildCloth(s, settings)) std::abort();
}

// Every vertex slot in use (copies of the grid's vertices) and every spring
// slot filled with springs between them at their current length.
void FillTables(ClothState& s) {
  Mesh& front = ClothFront(s);
  Mesh& back = ClothBack(s);
  for (int32_t v = CLOTH_GRID_VERTICES; v < CLOTH_MAX_VERTICES; ++v) {
    const int32_t from = v % CLOTH_GRID_VERTICES;
    for (int k = 0; k < 3; ++k) front.vertices[3 * v + k] = front.vertices[3 * from + k];
    s.particles[v] = s.particles[from];
    s.particles[v].pin = PIN_TORN_COPY;
  }
  front.vertexCount = back.vertexCount = CLOTH_MAX_VERTICES;
  for (int32_t n = s.springCount; n < CLOTH_MAX_SPRINGS; ++n) {
    const ClothSpring& model = s.springs[n % 3422];
    const int32_t shift = CLOTH_GRID_VERTICES * (1 + n / 3422 % 3);
    s.springs[n] = model;
    s.springs[n].i = model.i + shift;
    s.springs[n].j = model.j + shift;
  }
  s.springCount = CLOTH_MAX_SPRINGS;
}

void Run(benchmark::State& state, bool full) {
  ClothState s{};
  Build(s);
  if (full) FillTables(s);
  for (auto _ : state) {
    StepCloth(s);
    benchmark::ClobberMemory();
  }
  OfStep(state);
  state.counters["vertices"] = ClothFront(s).vertexCount;
  state.counters["springs"] = s.springCount;
  FreeCloth(s);
}

void FreshCloth(benchmark::State& state) { Run(state, false); }
void FullTables(benchmark::State& state) { Run(state, true); }
BENCHMARK(FreshCloth);
BENCHMARK(FullTables);

}  // namespace

BENCHMARK_MAIN();
