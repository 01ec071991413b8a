// Key animation: spline evaluations per second for tracks of 2, 10 and 100
// keys at times spread over the whole track; frames per second of the
// hierarchical draw of an animated set at 640 x 480 beside TransformSet plus
// DrawSet of the same set at rest, for a scene of few large models and for
// one of 64 small ones in chains three deep.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench_scene.h"
#include "pd3d/spline.h"
#include "pd3d/transform_chain.h"
#include "raster/raster.h"

namespace {

// Measures two layers: spline preparation and lookup on random tracks held in memory, and whole
// frames of two scenes that are built as models, written to P3D files and read back through the
// engine. main must run SetUpScenes before the benchmark library starts, because the two draw
// benchmarks only pick an entry of the global scenes array and load nothing themselves. Both draw
// from the same sets into the same frame buffers with the same CAMERA, so their rates can be set
// side by side.
struct BenchTrack {
  std::vector<float> times, values;
  std::vector<TrackSpline> splines;
  std::vector<float> queries;  // evaluation times, past both ends too

  explicit BenchTrack(int32_t n) : times(n), values(n), splines(n) {
    // The fixed seed gives the same keys and queries on every run, so timings of two builds
    // compare like with like.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> interval(0.5f, 3.0f), value(-100.0f, 100.0f);
    for (int32_t i = 0; i < n; ++i) {
      // Each step adds at least 0.5, so the key times strictly rise and no interval has zero
      // length.
      times[i] = i == 0 ? 0.0f : times[i - 1] + interval(random);
      values[i] = value(random);
    }
    PrepareSpline(n, splines.data(), times.data(), values.data());
    // The range needs the finished times array and at least one key, since it ends 1 past the last
    // key.
    std::uniform_real_distribution<float> when(-1.0f, times[n - 1] + 1.0f);
    for (int i = 0; i < 1024; ++i) queries.push_back(when(random));
  }
};

void BM_EvalSpline(benchmark::State& state) {
  const BenchTrack track(static_cast<int32_t>(state.range(0)));
  const int32_t n = static_cast<int32_t>(track.times.size());
  for (auto _ : state)
    for (float t : track.queries)
      benchmark::DoNotOptimize(
          EvalSpline(n, track.splines.data(), track.times.data(), track.values.data(), t));
  // One iteration evaluates all 1024 queries, so the rate is per evaluation; BM_PrepareSpline
  // counts a whole track as one item instead.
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

const float CAMERA[6] = {0, -10, 150, 0.3f, 0, 0};

// Tracks that turn about y and bob, ending at time 40; parent -1 for none.
void Animate(P3dOutObject& o, int32_t parent, float radius, float phase) {
  o.keyCount = 5;
  // The high half is 0x4242 in both cases; the low half holds the parent's object index, or 0x4242
  // for none. Parent 1 gives 0x42420001 and -1 gives 0x42424242.
  o.linkWord = 0x42420000u | (parent >= 0 ? static_cast<uint32_t>(parent) : 0x4242u);
  std::vector<float> arrays[7];
  for (int k = 0; k < 5; ++k) {
    // Quarter turns: key 4 lies a full turn after key 0, so x, z and the bob end where they began.
    const float angle = phase + k * 1.5707963f;
    arrays[0].push_back(radius * std::cos(angle));
    arrays[1].push_back(k % 2 ? 4.0f : -4.0f);
    arrays[2].push_back(radius * std::sin(angle));
    arrays[3].push_back(0.2f * k);
    arrays[4].push_back(angle);
    arrays[5].push_back(0.0f);
    // Steps from the previous key rather than absolute times: 0 + 4 * 10 = 40.
    arrays[6].push_back(k == 0 ? 0.0f : 10.0f);
  }
  // The arrays go in one after another, all 5 values of the first before the second, 35 floats in
  // total.
  for (const std::vector<float>& a : arrays) o.keyArrays.insert(o.keyArrays.end(), a.begin(), a.end());
}

P3dOutFile LargeModels(const FaceMaterial& m) {
  P3dOutFile file;
  file.objects.resize(3);
  AddShape(file.objects[0], MakeTorus(30, 10, 64, 24), m);  // 3072 faces
  Animate(file.objects[0], -1, 0, 0);
  AddShape(file.objects[1], MakeSphere(12, 32, 16), m);  // 960 faces
  Animate(file.objects[1], 0, 45, 1);
  AddShape(file.objects[2], MakeSphere(6, 16, 8), m);
  Animate(file.objects[2], 1, 20, 2);
  return file;
}

// 4 roots, each with 3 children, each with 4 grandchildren: 64 cubes.
P3dOutFile SmallModels(const FaceMaterial& m) {
  P3dOutFile file;
  for (int root = 0; root < 4; ++root) {
    // Taken before emplace_back, so it is the index the new object gets. Links use indices because
    // growing the vector can move the objects. The first root is 0, its children 1, 6 and 11, and
    // the next root 16.
    const int32_t rootIndex = static_cast<int32_t>(file.objects.size());
    file.objects.emplace_back();
    AddShape(file.objects.back(), MakeCube(8), m);
    Animate(file.objects.back(), -1, 50, static_cast<float>(root));
    for (int child = 0; child < 3; ++child) {
      const int32_t childIndex = static_cast<int32_t>(file.objects.size());
      file.objects.emplace_back();
      AddShape(file.objects.back(), MakeCube(5), m);
      Animate(file.objects.back(), rootIndex, 15, static_cast<float>(child));
      for (int leaf = 0; leaf < 4; ++leaf) {
        file.objects.emplace_back();
        AddShape(file.objects.back(), MakeCube(2), m);
        Animate(file.objects.back(), childIndex, 6, static_cast<float>(leaf));
      }
    }
  }
  return file;
}

struct Scene {
  pd3d_object set{};
  std::vector<uint32_t> frame = std::vector<uint32_t>(SCENE_WIDTH * SCENE_HEIGHT);
};

Scene scenes[2];

bool SetUpScenes() {
  char pattern[] = "/tmp/bench_animation_XXXXXX";
  // mkdtemp writes the real folder name into pattern, which the later calls then use.
  if (!mkdtemp(pattern)) return false;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(pattern);
  StackHeapInit(STACK_HEAP_SIZE);
  WriteBytes("tex.bmp", BuildBmp24(256, 256, SceneChecker()), nullptr);
  WriteBenchEngineFiles();
  FaceMaterial m;
  m.texture = "tex";
  m.width = m.height = 256;
  WriteBytes("large.p3d", BuildP3d(LargeModels(m)), nullptr);
  WriteBytes("small.p3d", BuildP3d(SmallModels(m)), nullptr);
  if (!Pd3dInit(SCENE_WIDTH, SCENE_HEIGHT)) return false;
  const char* files[2] = {"large.p3d", "small.p3d"};
  for (int i = 0; i < 2; ++i) {
    if (!ReadP3dFile(&scenes[i].set, files[i])) return false;
    // Done once here, so the timed loops don't include preparing the tracks.
    for (int32_t k = 0; k < ObjectCount(scenes[i].set); ++k) PrepareObjectTracks(scenes[i].set.objects[k]);
  }
  // Leaves the scratch folder before deleting it, and only after both sets are read from it.
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(pattern);
  return true;
}

// range(0): the scene (0 few large models, 1 many small ones).
void BM_FlatDrawSet(benchmark::State& state) {
  Scene& scene = scenes[state.range(0)];
  for (auto _ : state) {
    // Depths left from the previous frame could reject pixels and make later iterations cheaper
    // than the first.
    ClearZBuffer();
    BuildViewMatrix(CAMERA[0], CAMERA[1], CAMERA[2], CAMERA[3], CAMERA[4], CAMERA[5]);
    TransformSet(&scene.set);
    DrawSet(scene.frame.data(), &scene.set);
  }
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FlatDrawSet)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_HierarchicalDraw(benchmark::State& state) {
  Scene& scene = scenes[state.range(0)];
  float time = 0.0f;
  for (auto _ : state) {
    ClearZBuffer();
    DrawSetAnimated(scene.frame.data(), scene.set, time, CAMERA);
    // Wraps after about 200 frames, so a run samples the whole animation instead of staying at its
    // end.
    time = time < 40.0f ? time + 0.2f : 0.0f;
  }
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HierarchicalDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!SetUpScenes()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
