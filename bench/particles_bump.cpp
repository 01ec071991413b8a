// Frames per second of the two simulated kinds at 640 x 480, each beside its
// peer:
//   particles: 10000 particles (kinds 0, 2, 4 and 8, 2500 each) in front of a
//     textured wall, one element step, TransformSet and DrawSet per frame;
//     beside the wall alone.
//   bump: a plate filling the screen with a 256 x 256 texture and height map,
//     drawn through its BUMP object (normal map, emboss, lit copy, faces);
//     beside the same plate drawn as a plain textured model.
// Plain main: prints the figures.

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/stackheap.h"
#include "lib/bmp_writer.h"
#include "lib/p3d_writer.h"
#include "lib/write_bytes.h"
#include "model_build.h"
#include "pd3d/matrix.h"
#include "pd3d/pd3d.h"
#include "pd3d/records.h"
#include "raster/raster.h"
#include "shapes.h"

namespace {

constexpr int WIDTH = 640, HEIGHT = 480, SIDE = 256;
constexpr double SECONDS = 2.0;
using Clock = std::chrono::steady_clock;

template <typename Frame>
double FramesPerSecond(Frame frame) {
  const Clock::time_point start = Clock::now();
  int n = 0;
  double elapsed = 0;
  do {
    frame();
    ++n;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < SECONDS);
  return n / elapsed;
}

FaceMaterial Material(const char* texture, const char* second = "", uint32_t flags = 0) {
  return {.texture = texture, .second = second, .flags = flags, .width = SIDE, .height = SIDE};
}

// A grid turned upright at depth z, facing the viewer, side wide.
P3dOutObject Wall(float side, float z, const FaceMaterial& material) {
  P3dOutObject o;
  AddShape(o, MakeUprightGrid(side, side, 4, 4, z), material);
  return o;
}

P3dOutObject Particles(int32_t kind, float x, float y, float z) {
  P3dOutObject o;
  o.kind = KIND_PARTICLE;
  o.mode = kind;
  o.strength = 2500;
  o.vectorA[0] = x;
  o.vectorA[1] = y;
  o.vectorA[2] = z;
  return o;
}

void WriteTextures() {
  std::vector<uint32_t> tiles(SIDE * SIDE);
  std::vector<unsigned char> rings(SIDE * SIDE);
  for (int y = 0; y < SIDE; ++y)
    for (int x = 0; x < SIDE; ++x) {
      tiles[static_cast<size_t>(y * SIDE + x)] = ((x / 32 + y / 32) % 2) ? 0xE0B070u : 0x70A0E0u;
      const float d = std::hypot(static_cast<float>(x - SIDE / 2), static_cast<float>(y - SIDE / 2));
      rings[static_cast<size_t>(y * SIDE + x)] = static_cast<unsigned char>(128 + 100 * std::sin(d / 6));
    }
  std::vector<uint32_t> grey(256);
  for (uint32_t i = 0; i < 256; ++i) grey[i] = i * 0x010101u;
  WriteBytes("tiles.bmp", BuildBmp24(SIDE, SIDE, tiles), nullptr);
  WriteBytes("rings.bmp", BuildBmp8(SIDE, SIDE, rings, grey), nullptr);
  WriteBytes("lens.bmp", BuildBmp24(16, 16, std::vector<uint32_t>(256, 0x808080u)), nullptr);
  WriteBytes("zs_mask.bmp", BuildBmp8(256, 256, std::vector<unsigned char>(65536, 0), grey), nullptr);
}

bool Load(pd3d_object* set, std::vector<P3dOutObject> objects) {
  P3dOutFile file;
  file.objects = std::move(objects);
  WriteBytes("set.p3d", BuildP3d(file), nullptr);
  return ReadP3dFile(set, "set.p3d") == 1;
}

struct Scene {
  pd3d_object set{};
  bool steps = false;
};

double Measure(Scene& scene, std::vector<uint32_t>& frame) {
  return FramesPerSecond([&] {
    std::fill(frame.begin(), frame.end(), 0u);
    ClearZBuffer();
    if (scene.steps) StepSet(&scene.set, 0, false);
    BuildViewMatrix(0, 0, 0, 0, 0, 0);
    TransformSet(&scene.set);
    DrawSet(frame.data(), &scene.set);
  });
}

}  // namespace

int main() {
  const std::filesystem::path previous = std::filesystem::current_path();
  char pattern[] = "/tmp/bench_particles_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  std::filesystem::current_path(pattern);
  StackHeapInit(STACK_HEAP_SIZE);
  WriteTextures();
  if (!Pd3dInit(WIDTH, HEIGHT)) return 1;
  std::vector<uint32_t> frame(WIDTH * HEIGHT);

  // At depth z the screen spans 2z x 1.5z units: the wall and the plate overfill it.
  Scene wall, particles, plain, bump;
  particles.steps = true;
  if (!Load(&wall.set, {Wall(400, 140, Material("tiles"))}) ||
      !Load(&particles.set,
            {Wall(400, 140, Material("tiles")), Particles(0, -20, 0, 70), Particles(2, 10, -40, 90),
             Particles(4, 0, 10, 60), Particles(8, 25, -20, 80)}) ||
      !Load(&plain.set, {Wall(130, 60, Material("tiles"))}) ||
      !Load(&bump.set, {Wall(130, 60, Material("tiles", "rings", 0x10000)), [] {
                          P3dOutObject o;
                          o.kind = KIND_BUMP;
                          o.target = 0;
                          return o;
                        }()}))
    return 1;
  // Let the fountains fill up before measuring.
  for (int i = 0; i < 300; ++i) StepSet(&particles.set, 0, false);

  const double wallFps = Measure(wall, frame);
  const double particleFps = Measure(particles, frame);
  const double plainFps = Measure(plain, frame);
  // Counted on the plain plate: the bump map turns texels far from its light black.
  int covered = 0;
  for (uint32_t p : frame) covered += p != 0;
  const double bumpFps = Measure(bump, frame);

  std::printf("particles, 640x480, 10000 particles before a wall: %.1f frames/s (%.2f ms/frame)\n",
              particleFps, 1000.0 / particleFps);
  std::printf("  the wall alone: %.1f frames/s; the particles' own step and draw: %.1f ns each\n", wallFps,
              (1.0 / particleFps - 1.0 / wallFps) * 1e9 / 10000);
  std::printf("bump plate, 640x480, %dx%d maps, %d of %d pixels covered: %.1f frames/s (%.2f ms/frame)\n",
              SIDE, SIDE, covered, WIDTH * HEIGHT, bumpFps, 1000.0 / bumpFps);
  std::printf("  the same plate as a plain textured model: %.1f frames/s; bump costs %.2fx its time\n",
              plainFps, plainFps / bumpFps);

  FreeSet(&bump.set);
  FreeSet(&plain.set);
  FreeSet(&particles.set);
  FreeSet(&wall.set);
  Pd3dShutdown();
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(pattern);
  return 0;
}
