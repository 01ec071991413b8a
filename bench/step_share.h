#pragma once
// The counter "of_step" of the benches that time work done once per fixed
// step: the share of the 20 ms step (20971 / 2^20 s) one iteration takes.

#include <benchmark/benchmark.h>

constexpr double STEP_SECONDS = 20971.0 / 1048576.0;

inline void OfStep(benchmark::State& state) {
  state.counters["of_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * STEP_SECONDS,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
