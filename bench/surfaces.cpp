// Cost per fixed step of the wave surfaces' update (the water's 20 x 20 grid,
// the sheet's 10 x 10) and of the metaball mesh's rebuild, beside the 20 ms
// a fixed step lasts (counter "of_step": the share of it one update takes,
// printed with SI prefixes and an "s": 4.05ms is 0.00405 of a step).
// The blob runs on its random paths, and with its five balls held apart,
// which gives the largest surface the field can make (the counters show the
// vertices and faces built, against the limits of 5000 and 2000).

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_scene.h"
#include "core/stackheap.h"
#include "fx/surface_set.h"
#include "pd3d/blob.h"
#include "pd3d/matrix.h"
#include "pd3d/pd3d.h"
#include "step_share.h"

namespace {

void Waves(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  std::vector<WavePoint> field(static_cast<size_t>(n * n));
  std::vector<float> vertices(static_cast<size_t>(3 * n * n));
  field[static_cast<size_t>(n * n / 2)].velocity = 50.0f;
  for (auto _ : state) {
    field[static_cast<size_t>(n * (n / 2) + n / 2)].height = 3.0f;
    WaveStep(field.data(), n, n == 10, WaveDisplacement{vertices.data(), 1, -20.0f});
    benchmark::DoNotOptimize(vertices.data());
    benchmark::ClobberMemory();
  }
  OfStep(state);
}
BENCHMARK(Waves)->Arg(20)->Arg(10);

struct BlobEngine : BenchEngine {
  pd3d_object set{};
  BlobEngine() : BenchEngine("blob") {
    if (!CreateBlobMesh(&set, BlobSettings{{0, 0, 80}, "none.bmp", "none.bmp", 0, 3.0f, 1.0f})) std::abort();
    BuildViewMatrix(0, 0, 0, 0, 0, 0);
  }
};

BlobEngine& TheBlob() {
  static BlobEngine engine;
  return engine;
}

void Counts(benchmark::State& state, const pd3d_object& set) {
  const Mesh& mesh = *static_cast<const Mesh*>(set.objects[0].data);
  state.counters["vertices"] = mesh.vertexCount;
  state.counters["faces"] = mesh.faceCount;
}

void BlobOnItsPaths(benchmark::State& state) {
  BlobEngine& b = TheBlob();
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) AdvanceBlobTime();
    UpdateBlobMesh(&b.set);
    benchmark::ClobberMemory();
  }
  OfStep(state);
  Counts(state, b.set);
}
BENCHMARK(BlobOnItsPaths);

// Balls held at fixed grid positions.
void BlobHeld(benchmark::State& state, std::vector<std::array<float, 3>> at) {
  BlobEngine& b = TheBlob();
  for (int n = 0; n < BLOB_BALLS; ++n)
    for (int a = 0; a < 3; ++a)
      blobState.balls[n][a] = BallPath{0.0f, 1.5707964f, (at[n][a] + 0.3f - 16.0f) / 10.0f};
  for (auto _ : state) {
    UpdateBlobMesh(&b.set);
    benchmark::ClobberMemory();
  }
  OfStep(state);
  Counts(state, b.set);
}
// Each ball 7 cells from the centre (the farthest its path goes), on
// different sides, so no two surfaces merge; and the five in a row 3.5
// cells apart, merged into one long surface.
BENCHMARK_CAPTURE(BlobHeld, apart, {{9, 16, 16}, {23, 16, 16}, {16, 9, 9}, {16, 23, 9}, {16, 16, 23}});
BENCHMARK_CAPTURE(BlobHeld, in_a_row,
                  {{9, 16, 16}, {12.5f, 16, 16}, {16, 16, 16}, {19.5f, 16, 16}, {23, 16, 16}});

}  // namespace

BENCHMARK_MAIN();
