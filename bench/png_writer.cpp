// The capture's PNG encoder: time and size per 640 x 480 frame for the
// filter and compression settings worth considering, on two kinds of frame
// (the turning torus scene on black, like the bundled show, and the same scene
// over a busy backdrop of smooth colour with fine noise, like a photograph);
// then frames per second of the frame pipeline with 1, 2, ... workers at the
// chosen settings, beside the rate at which the engine draws the scene.
// Plain main: prints the figures.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench_scene.h"
#include "platform/offline/frame_pipeline.h"
#include "platform/offline/png_writer.h"

namespace {

constexpr int kPixels = kSceneWidth * kSceneHeight;
constexpr int kFrames = 40;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::vector<uint32_t> Backdrop() {
  std::vector<uint32_t> b(kPixels);
  uint32_t seed = 12345;
  for (int y = 0; y < kSceneHeight; y++) {
    for (int x = 0; x < kSceneWidth; x++) {
      seed = seed * 1103515245u + 12345u;
      const int noise = static_cast<int>(seed >> 28) - 8;
      auto channel = [&](double phase) {
        const double v = 128 + 100 * std::sin(x * 0.013 + phase) * std::cos(y * 0.017 - phase);
        return static_cast<uint32_t>(std::clamp(static_cast<int>(v) + noise, 0, 255));
      };
      b[y * kSceneWidth + x] = (channel(0.0) << 16) | (channel(2.1) << 8) | channel(4.2);
    }
  }
  return b;
}

struct Candidate {
  const char* name;
  PngSettings settings;
};

constexpr Candidate kCandidates[] = {
    {"adaptive, level 3 (before)", {PNG_ROW_FILTER_ADAPTIVE, 3, 0}},
    {"adaptive, level 1", {PNG_ROW_FILTER_ADAPTIVE, 1, 0}},
    {"none, level 1", {PNG_ROW_FILTER_NONE, 1, 0}},
    {"sub, level 1 (chosen)", {PNG_ROW_FILTER_SUB, 1, 0}},
    {"up, level 1", {PNG_ROW_FILTER_UP, 1, 0}},
    {"paeth, level 1", {PNG_ROW_FILTER_PAETH, 1, 0}},
    {"sub, run-length", {PNG_ROW_FILTER_SUB, 1, 1}},
    {"up, run-length", {PNG_ROW_FILTER_UP, 1, 1}},
    {"sub, level 3", {PNG_ROW_FILTER_SUB, 3, 0}},
};

struct Measure {
  double msPerFrame;
  double bytesPerFrame;
};

// Best of three passes over the frames.
Measure EncodeAll(const std::vector<std::vector<uint32_t>>& frames, const PngSettings& settings) {
  std::vector<uint8_t> out;
  double best = 1e30, bytes = 0;
  for (int pass = 0; pass < 3; pass++) {
    bytes = 0;
    const Clock::time_point start = Clock::now();
    for (const std::vector<uint32_t>& f : frames) {
      EncodePng(f.data(), kSceneWidth, kSceneHeight, kSceneWidth * 4, &out, settings);
      bytes += static_cast<double>(out.size());
    }
    best = std::min(best, SecondsSince(start));
  }
  return Measure{1000.0 * best / frames.size(), bytes / frames.size()};
}

bool EncodeSlot(FrameSlot& slot, void*) {
  return EncodePng(slot.pixels.data(), slot.width, slot.height, slot.pitch, &slot.encoded) != 0;
}

bool DiscardSlot(FrameSlot&, void* bytes) {
  static_cast<std::atomic<int64_t>*>(bytes)->fetch_add(1);
  return true;
}

// Frames per second through the pipeline, the submitting thread only copying.
double PipelineRate(const std::vector<std::vector<uint32_t>>& frames, int32_t workers) {
  std::atomic<int64_t> committed{0};
  FramePipeline pipeline;
  pipeline.Start(workers, workers * 2, FramePipelineOps{EncodeSlot, DiscardSlot, &committed});
  const int rounds = 4;
  const Clock::time_point start = Clock::now();
  for (int r = 0; r < rounds; r++)
    for (const std::vector<uint32_t>& f : frames) pipeline.Submit(f.data(), kSceneWidth, kSceneHeight, kSceneWidth * 4);
  pipeline.Finish();
  return static_cast<double>(committed.load()) / SecondsSince(start);
}

}  // namespace

int main() {
  BenchScene scene;
  if (!scene.Open()) return 1;
  const std::vector<uint32_t> backdrop = Backdrop();
  std::vector<std::vector<uint32_t>> show(kFrames, std::vector<uint32_t>(kPixels)), busy = show;
  const Clock::time_point drawStart = Clock::now();
  for (int n = 0; n < kFrames; n++) scene.Draw(show[n].data(), n * 7);
  const double drawFps = kFrames / SecondsSince(drawStart);
  for (int n = 0; n < kFrames; n++)
    for (int i = 0; i < kPixels; i++) busy[n][i] = show[n][i] ? show[n][i] : backdrop[i];
  scene.Close();

  std::printf("PNG encoding of 640x480 frames, one thread (%d frames of each kind)\n", kFrames);
  std::printf("%-28s %22s %22s\n", "rows, compression", "scene on black", "scene on busy backdrop");
  EncodeAll(busy, kCandidates[0].settings);  // warms the caches and the allocator
  Measure before[2]{};
  for (const Candidate& c : kCandidates) {
    const Measure m[2] = {EncodeAll(show, c.settings), EncodeAll(busy, c.settings)};
    if (&c == kCandidates) before[0] = m[0], before[1] = m[1];
    std::printf("%-28s", c.name);
    for (int k = 0; k < 2; k++)
      std::printf("  %5.2f ms x%.2f %4.0f KB", m[k].msPerFrame, before[k].msPerFrame / m[k].msPerFrame,
                  m[k].bytesPerFrame / 1024);
    std::printf("\n");
  }
  std::printf("(x: speed beside the settings before; KB: bytes per frame)\n\n");

  std::printf("frame pipeline, chosen settings, scene on black: frames/s by workers "
              "(the engine draws this scene at %.0f frames/s on one thread)\n", drawFps);
  const int32_t most = FramePipeline::DefaultWorkers();
  std::vector<int32_t> counts;
  for (int32_t w : {1, 2, 3, 4, 8})
    if (w < most) counts.push_back(w);
  counts.push_back(most);
  for (int32_t w : counts) std::printf("  %2d workers: %7.0f frames/s\n", w, PipelineRate(show, w));
  std::printf("hardware threads: %u (capture uses %d workers)\n", std::thread::hardware_concurrency(), most);
  return 0;
}
