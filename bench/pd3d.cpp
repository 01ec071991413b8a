// Frames per second of the 3D engine at 640 x 480 for a turning scene of
// 4032 textured faces (TransformSet and DrawSet, depth buffer cleared every
// frame), beside the rasterizer's raw fill rate: full-screen perspective
// triangles through PolyPersp, and the frame rate that rate would give for
// the pixels the scene covers. Plain main: prints the figures.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/stackheap.h"
#include "lib/bmp_writer.h"
#include "lib/p3d_writer.h"
#include "lib/write_bytes.h"
#include "model_build.h"
#include "pd3d/matrix.h"
#include "pd3d/pd3d.h"
#include "raster/drivers.h"
#include "raster/raster.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr double kSeconds = 2.0;
using Clock = std::chrono::steady_clock;

std::vector<uint32_t> Checker() {
  std::vector<uint32_t> checker(256 * 256);
  for (int i = 0; i < 256 * 256; ++i) checker[i] = ((i % 256 / 16 + i / 256 / 16) % 2) ? 0xD0B040u : 0x3050A0u;
  return checker;
}

void WriteFiles() {
  const std::vector<uint32_t> checker = Checker();
  WriteBytes("tex.bmp", BuildBmp24(256, 256, checker), nullptr);
  WriteBytes("lens.bmp", BuildBmp24(16, 16, std::vector<uint32_t>(256, 0x808080u)), nullptr);
  std::vector<uint32_t> grey(256);
  for (uint32_t i = 0; i < 256; ++i) grey[i] = i * 0x010101u;
  WriteBytes("zs_mask.bmp", BuildBmp8(256, 256, std::vector<unsigned char>(65536, 0), grey), nullptr);
  FaceMaterial m;
  m.texture = "tex";
  m.width = m.height = 256;
  P3dOutFile file;
  file.objects.resize(2);
  AddShape(file.objects[0], MakeTorus(26, 9, 64, 24), m);   // 3072 faces
  AddShape(file.objects[1], MakeSphere(13, 32, 16), m);     // 960 faces
  WriteBytes("scene.p3d", BuildP3d(file), nullptr);
}

template <typename Frame>
double FramesPerSecond(Frame frame, int* count) {
  const Clock::time_point start = Clock::now();
  int n = 0;
  double elapsed = 0;
  do {
    frame(n++);
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < kSeconds);
  *count = n;
  return n / elapsed;
}

}  // namespace

int main() {
  const std::filesystem::path previous = std::filesystem::current_path();
  char pattern[] = "/tmp/bench_pd3d_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  std::filesystem::current_path(pattern);
  StackHeapInit(STACK_HEAP_SIZE);
  WriteFiles();
  if (!Pd3dInit(kWidth, kHeight)) return 1;
  pd3d_object set{};
  if (!ReadP3dFile(&set, "scene.p3d")) return 1;
  std::vector<uint32_t> frame(kWidth * kHeight);

  int frames = 0;
  const double sceneFps = FramesPerSecond(
      [&](int n) {
        std::fill(frame.begin(), frame.end(), 0u);
        ClearZBuffer();
        BuildViewMatrix(0, 0, 50, -0.5f, 0, 0);
        ObjectTransform(0, 0, 0, 0, n * 0.01f, 0);
        TransformSet(&set);
        DrawSet(frame.data(), &set);
      },
      &frames);
  int covered = 0;
  for (uint32_t p : frame) covered += p != 0;

  // Two camera-space triangles covering the whole frame at z = 100.
  const float x = kWidth / 2.0f * 100.0f / (kWidth / 2.0f) + 1.0f, y = kHeight / 2.0f * 100.0f / (kWidth / 2.0f) + 1.0f;
  const float quad[2][9] = {{-x, -y, 100, x, -y, 100, x, y, 100}, {-x, -y, 100, x, y, 100, -x, y, 100}};
  const float pairs[2][6] = {{0, 0, 0, 600, 450, 600}, {0, 0, 450, 600, 450, 0}};
  const std::vector<uint32_t> texture = Checker();
  int fills = 0;
  const double fillFps = FramesPerSecond(
      [&](int) {
        ClearZBuffer();
        for (int t = 0; t < 2; ++t) PolyPersp(frame.data(), 3, quad[t], pairs[t], texture.data(), 256, 256);
      },
      &fills);
  const double fillRate = fillFps * kWidth * kHeight;

  std::printf("pd3d scene, 640x480, %d faces: %.1f frames/s (%.2f ms/frame, %d frames), %d pixels covered\n",
              3072 + 960, sceneFps, 1000.0 / sceneFps, frames, covered);
  std::printf("raster fill, PolyPersp full screen: %.1f frames/s = %.1f Mpixels/s (%d fills)\n", fillFps,
              fillRate / 1e6, fills);
  std::printf("raw fill of the scene's %d covered pixels: %.1f frames/s; scene reaches %.0f%% of it\n", covered,
              fillRate / covered, 100.0 * sceneFps / (fillRate / covered));
  std::printf("hardware threads: %u (the engine draws on one)\n", std::thread::hardware_concurrency());

  FreeSet(&set);
  Pd3dShutdown();
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(pattern);
  return 0;
}
