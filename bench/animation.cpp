// Key animation: spline evaluations per second for tracks of 2, 10 and 100
// keys at times spread over the whole track.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "pd3d/spline.h"

namespace {

struct BenchTrack {
  std::vector<float> times, values;
  std::vector<TrackSpline> splines;
  std::vector<float> queries;  // evaluation times, past both ends too

  explicit BenchTrack(int32_t n) : times(n), values(n), splines(n) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> interval(0.5f, 3.0f), value(-100.0f, 100.0f);
    for (int32_t i = 0; i < n; ++i) {
      times[i] = i == 0 ? 0.0f : times[i - 1] + interval(random);
      values[i] = value(random);
    }
    PrepareSpline(n, splines.data(), times.data(), values.data());
    std::uniform_real_distribution<float> when(-1.0f, times[n - 1] + 1.0f);
    for (int i = 0; i < 1024; ++i) queries.push_back(when(random));
  }
};

void BM_EvalSpline(benchmark::State& state) {
  const BenchTrack track(static_cast<int32_t>(state.range(0)));
  const int32_t n = static_cast<int32_t>(track.times.size());
  for (auto _ : state)
    for (float t : track.queries)
      benchmark::DoNotOptimize(EvalSpline(n, track.splines.data(), track.times.data(), track.values.data(), t));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(track.queries.size()));
}
BENCHMARK(BM_EvalSpline)->Arg(2)->Arg(10)->Arg(100);

void BM_PrepareSpline(benchmark::State& state) {
  BenchTrack track(static_cast<int32_t>(state.range(0)));
  const int32_t n = static_cast<int32_t>(track.times.size());
  for (auto _ : state) {
    PrepareSpline(n, track.splines.data(), track.times.data(), track.values.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrepareSpline)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
