// ConvertPixels: time per pixel for a 640 x 480 frame at each display depth,
// in one call (unpadded surface) and row by row (padded surface).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "shell/convert_pixels.h"

namespace {

constexpr int32_t WIDTH = 640, HEIGHT = 480, PIXELS = WIDTH * HEIGHT;

std::vector<uint32_t> TestFrame() {
  std::vector<uint32_t> frame(PIXELS);
  uint32_t seed = 12345;
  for (uint32_t& p : frame) p = (seed = seed * 1103515245u + 12345u) >> 8;
  return frame;
}

// Seconds per pixel, printed with an SI prefix (n = nanoseconds, p = picoseconds).
void PerPixel(benchmark::State& state) {
  state.counters["time_per_pixel"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * PIXELS,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void WholeFrame(benchmark::State& state) {
  const int32_t bpp = static_cast<int32_t>(state.range(0));
  const std::vector<uint32_t> frame = TestFrame();
  std::vector<uint8_t> surface(static_cast<size_t>(PIXELS) * 4);
  for (auto _ : state) {
    ConvertPixelsTo(bpp, surface.data(), frame.data(), PIXELS);
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
  }
  PerPixel(state);
}

void RowByRow(benchmark::State& state) {
  const int32_t bpp = static_cast<int32_t>(state.range(0));
  const int32_t pitch = ExpectedPitch(WIDTH, bpp) + 64;
  const std::vector<uint32_t> frame = TestFrame();
  std::vector<uint8_t> surface(static_cast<size_t>(pitch) * HEIGHT);
  for (auto _ : state) {
    for (int32_t r = 0; r < HEIGHT; r++)
      ConvertPixelsTo(bpp, surface.data() + r * pitch, frame.data() + r * WIDTH, WIDTH);
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
  }
  PerPixel(state);
}

BENCHMARK(WholeFrame)->Arg(32)->Arg(16)->Arg(15);
BENCHMARK(RowByRow)->Arg(32)->Arg(16)->Arg(15);

}  // namespace

BENCHMARK_MAIN();
