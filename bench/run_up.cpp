// --start: how fast the bundled show runs up to a start unseen (every step
// drawn, its sound mixed, nothing shown or written), as times real time: the
// music time covered over the wall time, the start-up measured apart (a run
// from time 0) and taken off. Goal: at least 20 at 640x480 on one core
// (run it under `taskset -c N`). Arguments: the start in seconds, the width.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// One run of the program (a process of its own: a show starts from a fresh one).
double RunSeconds(double start, int width) {
  const std::string size = width == 640 ? "640x480" : width == 400 ? "400x300" : "320x240";
  const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" VELMORA_PROGRAM
                              "' -C '" VELMORA_DEMO_DIR "' --bench --size " +
                              size + " --start " + std::to_string(start) + " --seconds 0.02 >/dev/null 2>&1";
  const auto begin = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const auto end = std::chrono::steady_clock::now();
  if (status != 0) return -1.0;
  return std::chrono::duration<double>(end - begin).count();
}

void BM_RunUp(benchmark::State& state) {
  const double start = static_cast<double>(state.range(0));
  const int width = static_cast<int>(state.range(1));
  double runUp = 0.0, startUp = 0.0;
  for (auto _ : state) {
    const double load = RunSeconds(0.0, width), whole = RunSeconds(start, width);
    if (load < 0 || whole < 0) {
      state.SkipWithError("the show did not run (is the demo built?)");
      return;
    }
    startUp += load;
    runUp += whole - load;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["x_real_time"] = runUp > 0 ? start * n / runUp : 0.0;
  state.counters["run_up_s"] = runUp / n;
  state.counters["start_up_s"] = startUp / n;
}
BENCHMARK(BM_RunUp)
    ->ArgNames({"start", "width"})
    ->Args({60, 640})
    ->Args({150, 640})
    ->Args({150, 320})
    ->Iterations(3)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
