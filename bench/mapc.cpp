// mapc: compile times of the demo's level (demo/maps/halls.txt, as the build
// copies it beside its generated textures) and of a
// generated level of 50 rooms joined by corridors (light maps with shadows
// and portal visibility included; the goal is under 10 s on one core); for
// both the share of leaves each leaf sees, and the engine's frames per
// second spinning at the start with the map's rows beside the same map with
// every leaf visible.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_world.h"
#include "bsp/bsp_loader.h"
#include "bsp/draw_bsp.h"
#include "compile_level.h"
#include "core/stackheap.h"
#include "lib/bmp_writer.h"
#include "lib/write_bytes.h"
#include "vis.h"

namespace {

constexpr float PI = 3.14159265f;
const std::string DEMO = VELMORA_DEMO_LEVEL;

// A scratch folder with three textures and a description of rooms x rooms
// rooms of varying heights on a grid, each joined to its east and north
// neighbour by a corridor, one light per room.
std::string WriteGridLevel(int across, int down) {
  char pattern[] = "/tmp/bench_mapc_XXXXXX";
  const std::string folder = mkdtemp(pattern);
  for (const char* name : {"a.bmp", "b.bmp"}) {
    std::vector<uint32_t> pixels(64 * 64);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = ((i / 8 + i / 512) % 2) ? 0x886644 : 0x443322;
    WriteBytes(folder + "/" + name, BuildBmp24(64, 64, pixels), nullptr);
  }
  std::ofstream out(folder + "/level.txt");
  out << "texture a a.bmp\ntexture b b.bmp\n";
  for (int j = 0; j < down; ++j)
    for (int i = 0; i < across; ++i) {
      const int x = i * 384, y = j * 384, ceiling = 128 + 32 * ((i + j) % 3);
      out << "room " << x << " " << y << " " << x + 256 << " " << y + 256 << " 0 " << ceiling << " a b a\n";
      if (i + 1 < across)
        out << "corridor " << x + 256 << " " << y + 96 << " " << x + 384 << " " << y + 160 << " 0 96 b b b\n";
      if (j + 1 < down)
        out << "corridor " << x + 96 << " " << y + 256 << " " << x + 160 << " " << y + 384 << " 0 96 b b b\n";
      out << "light " << x + 128 << " " << y + 128 << " 100 400 200\n";
    }
  out << "info_player_start 128 128 24 0\n";
  return folder + "/level.txt";
}

void Compile(benchmark::State& state, const std::string& path) {
  LevelCompile compiled;
  for (auto _ : state) {
    std::string error;
    if (!CompileLevel(path, &compiled, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  state.counters["leaves"] = static_cast<double>(compiled.map.leaves.size() - 1);
  state.counters["faces"] = static_cast<double>(compiled.file.faces.size());
  state.counters["portals"] = static_cast<double>(compiled.map.portals.size());
}

void BM_CompileDemo(benchmark::State& state) { Compile(state, DEMO); }
BENCHMARK(BM_CompileDemo)->Unit(benchmark::kMillisecond);

// The 50-room level, written once for the whole run.
const std::string& GridLevel() {
  static const std::string path = WriteGridLevel(10, 5);
  return path;
}

// Level 0 the demo's, 1 the 50 rooms.
const std::string& LevelPath(int64_t level) { return level == 0 ? DEMO : GridLevel(); }

void BM_Compile50Rooms(benchmark::State& state) { Compile(state, GridLevel()); }
BENCHMARK(BM_Compile50Rooms)->Unit(benchmark::kMillisecond)->Iterations(3);

// The mean and the largest share of the leaves one leaf sees (and the time
// the visibility pass takes).
void BM_VisibleShare(benchmark::State& state) {
  LevelCompile compiled;
  std::string error;
  if (!CompileLevel(LevelPath(state.range(0)), &compiled, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<std::vector<uint8_t>> rows;
  for (auto _ : state) rows = LeafVisibility(compiled.map);
  const size_t leaves = rows.size() - 1;
  double sum = 0, most = 0;
  for (size_t leaf = 1; leaf <= leaves; ++leaf) {
    size_t seen = 0;
    for (uint8_t byte : rows[leaf]) seen += static_cast<size_t>(__builtin_popcount(byte));
    const double share = static_cast<double>(seen) / static_cast<double>(leaves);
    sum += share;
    most = std::max(most, share);
  }
  state.counters["leaves"] = static_cast<double>(leaves);
  state.counters["mean_share"] = sum / static_cast<double>(leaves);
  state.counters["max_share"] = most;
}
BENCHMARK(BM_VisibleShare)->ArgName("level")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The map drawn spinning a full turn in 128 frames at the start, with its
// rows (rows 1) or with one all-visible row (rows 0).
void BM_Spin(benchmark::State& state) {
  const bool rows = state.range(1) != 0;
  const int width = static_cast<int>(state.range(2)), height = width * 3 / 4;
  LevelCompile compiled;
  std::string error;
  if (!CompileLevel(LevelPath(state.range(0)), &compiled, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (!rows) {
    compiled.file.visibility.assign((compiled.map.leaves.size() - 1 + 7) / 8, 0xFF);
    for (BspLeaf& l : compiled.file.leaves) l.visofs = 0;
  }
  char pattern[] = "/tmp/bench_mapc_XXXXXX";
  const std::string folder = mkdtemp(pattern);
  const std::filesystem::path previous = std::filesystem::current_path();
  BenchWorld world;
  if (!WriteCompiledMap(compiled, folder + "/halls.bsp", &error) ||
      !world.Open(folder, "halls.bsp", width, height)) {
    state.SkipWithError(("halls.bsp does not load " + error).c_str());
    return;
  }
  const LevelStart& start = compiled.level.start;
  const float eye[3] = {start.origin[0], start.origin[2] + 22.0f, start.origin[1]};
  int64_t frames = 0, faces = 0;
  for (auto _ : state) {
    const float yaw = start.angle * PI / 180.0f + 2.0f * PI * static_cast<float>(frames % 128) / 128.0f;
    std::fill(world.depth.begin(), world.depth.end(), 0);
    DrawBsp(world.frame.data(), eye[0], eye[1], eye[2], 0.0f, -(yaw - PI / 2), 0.0f);
    faces += bspWorld.facesDrawn;
    ++frames;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["faces/frame"] = static_cast<double>(faces) / static_cast<double>(frames);
  FreeBsp();
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Spin)
    ->ArgNames({"level", "rows", "width"})
    ->ArgsProduct({{0, 1}, {1, 0}, {320, 640}})
    ->Iterations(128 * 4)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  StackHeapInit(STACK_HEAP_SIZE, true);  // the image readers allocate from it
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(std::filesystem::path(GridLevel()).parent_path());
  return 0;
}
