// Frames per second of the 3D engine at 640 x 480 for a turning scene of
// 4032 textured faces (TransformSet and DrawSet, depth buffer cleared every
// frame), beside the rasterizer's raw fill rate: full-screen perspective
// triangles through PolyPersp, and the frame rate that rate would give for
// the pixels the scene covers. Plain main: prints the figures.

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench_scene.h"

namespace {

constexpr int WIDTH = SCENE_WIDTH, HEIGHT = SCENE_HEIGHT;
constexpr double SECONDS = 2.0;
using Clock = std::chrono::steady_clock;

template <typename Frame>
double FramesPerSecond(Frame frame, int* count) {
  const Clock::time_point start = Clock::now();
  int n = 0;
  double elapsed = 0;
  do {
    frame(n++);
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < SECONDS);
  *count = n;
  return n / elapsed;
}

}  // namespace

int main() {
  BenchScene scene;
  if (!scene.Open()) return 1;
  std::vector<uint32_t> frame(WIDTH * HEIGHT);

  int frames = 0;
  const double sceneFps = FramesPerSecond([&](int n) { scene.Draw(frame.data(), n); }, &frames);
  int covered = 0;
  for (uint32_t p : frame) covered += p != 0;

  // Two camera-space triangles covering the whole frame at z = 100.
  const float x = WIDTH / 2.0f * 100.0f / (WIDTH / 2.0f) + 1.0f,
              y = HEIGHT / 2.0f * 100.0f / (WIDTH / 2.0f) + 1.0f;
  const float quad[2][9] = {{-x, -y, 100, x, -y, 100, x, y, 100}, {-x, -y, 100, x, y, 100, -x, y, 100}};
  const float pairs[2][6] = {{0, 0, 0, 600, 450, 600}, {0, 0, 450, 600, 450, 0}};
  const std::vector<uint32_t> texture = SceneChecker();
  int fills = 0;
  const double fillFps = FramesPerSecond(
      [&](int) {
        ClearZBuffer();
        for (int t = 0; t < 2; ++t) PolyPersp(frame.data(), 3, quad[t], pairs[t], {texture.data(), 256, 256});
      },
      &fills);
  const double fillRate = fillFps * WIDTH * HEIGHT;

  std::printf("pd3d scene, 640x480, %d faces: %.1f frames/s (%.2f ms/frame, %d frames), %d pixels covered\n",
              SCENE_FACES, sceneFps, 1000.0 / sceneFps, frames, covered);
  std::printf("raster fill, PolyPersp full screen: %.1f frames/s = %.1f Mpixels/s (%d fills)\n", fillFps,
              fillRate / 1e6, fills);
  std::printf("raw fill of the scene's %d covered pixels: %.1f frames/s; scene reaches %.0f%% of it\n",
              covered, fillRate / covered, 100.0 * sceneFps / (fillRate / covered));
  std::printf("hardware threads: %u (the engine draws on one)\n", std::thread::hardware_concurrency());

  scene.Close();
  return 0;
}
