// Frames per second at 640 x 480 of the bench scene (a textured torus of
// 3072 faces with a sphere of 960 in its ring, turning) beside the same
// scene with:
//   a flare: a SUN in view above the torus;
//   a z-shadow: the sphere and a floor of 128 faces taking part in a ZSHADOW
//     lit from above (the depth map built and both drawn through it);
//   a light map: the torus lit by a SHADOW of mode 3 through a 128 x 128 map.
// Plain main: prints the figures.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench_scene.h"
#include "pd3d/records.h"
#include "shapes.h"

namespace {

constexpr double SECONDS = 2.0;
using Clock = std::chrono::steady_clock;

enum class Extra { NONE, FLARE, ZSHADOW, LIGHT_MAP };

FaceMaterial Material(uint32_t flags, const char* second = "") {
  return {.texture = "tex", .second = second, .flags = flags, .width = 256, .height = 256};
}

P3dOutFile SceneFile(Extra extra) {
  P3dOutFile file;
  file.objects.resize(2);
  const uint32_t torusFlags = extra == Extra::LIGHT_MAP ? FACE_TWO_TEXTURES | FACE_EXCLUDED : 0;
  const uint32_t sphereFlags = extra == Extra::ZSHADOW ? FACE_ZSHADOW : 0;
  AddShape(file.objects[0], MakeTorus(26, 9, 64, 24), Material(torusFlags, "map"));
  AddShape(file.objects[1], MakeSphere(13, 32, 16), Material(sphereFlags));
  P3dOutObject light;
  if (extra == Extra::FLARE) {
    light.kind = KIND_SUN;
    light.vectorA[1] = 40;
  } else if (extra == Extra::ZSHADOW) {
    const float below[3] = {0, -30, 0};
    file.objects.emplace_back();
    AddShape(file.objects.back(), MakeGrid(120, 120, 8, 8), Material(FACE_ZSHADOW), below);
    light.kind = KIND_ZSHADOW;  // 80 above the scene, looking down
    light.vectorA[1] = -80;
    light.vectorB[0] = -1.5708f;
    light.factor = 0.8f;
  } else if (extra == Extra::LIGHT_MAP) {
    light.kind = KIND_SHADOW;
    light.mode = 3;
    light.factor = 2;
    light.vectorA[1] = 30;
  } else {
    return file;
  }
  file.objects.push_back(light);
  return file;
}

void WriteFiles() {
  WriteBytes("tex.bmp", BuildBmp24(256, 256, SceneChecker()), nullptr);
  WriteBenchEngineFiles();
  std::vector<unsigned char> map(128 * 128);
  for (int i = 0; i < 128 * 128; ++i)
    map[static_cast<size_t>(i)] = static_cast<unsigned char>(255 - (i % 128) * 2);
  std::vector<uint32_t> grey(256);
  for (uint32_t i = 0; i < 256; ++i) grey[i] = i * 0x010101u;
  WriteBytes("map.bmp", BuildBmp8(128, 128, map, grey), nullptr);
}

double FramesPerSecond(pd3d_object& set, std::vector<uint32_t>& frame) {
  const Clock::time_point start = Clock::now();
  int n = 0;
  double elapsed = 0;
  do {
    std::fill(frame.begin(), frame.end(), 0u);
    ClearZBuffer();
    BuildViewMatrix(0, 0, 50, -0.5f, 0, 0);
    ObjectTransform(0, 0, 0, 0, n * 0.01f, 0);
    TransformSet(&set);
    DrawSet(frame.data(), &set);
    ++n;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < SECONDS);
  return n / elapsed;
}

}  // namespace

int main() {
  const std::filesystem::path previous = std::filesystem::current_path();
  char pattern[] = "/tmp/bench_lights_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  std::filesystem::current_path(pattern);
  StackHeapInit(STACK_HEAP_SIZE);
  WriteFiles();
  if (!Pd3dInit(SCENE_WIDTH, SCENE_HEIGHT)) return 1;
  std::vector<uint32_t> frame(SCENE_WIDTH * SCENE_HEIGHT);
  const struct {
    const char* name;
    Extra extra;
  } cases[] = {{"scene alone", Extra::NONE},
               {"with a lens flare", Extra::FLARE},
               {"with a z-shadowed sphere and floor", Extra::ZSHADOW},
               {"with a light-mapped torus", Extra::LIGHT_MAP}};
  double alone = 0;
  int status = 0;
  for (const auto& c : cases) {
    WriteBytes("set.p3d", BuildP3d(SceneFile(c.extra)), nullptr);
    pd3d_object set{};
    if (ReadP3dFile(&set, "set.p3d") != 1) {
      status = 1;
      break;
    }
    const double fps = FramesPerSecond(set, frame);
    if (c.extra == Extra::NONE) alone = fps;
    std::printf("lights, 640x480, %-36s %7.1f frames/s (%.2f ms/frame), %.2f x the scene alone\n", c.name,
                fps, 1000.0 / fps, fps / alone);
    FreeSet(&set);
  }
  Pd3dShutdown();
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(pattern);
  return status;
}
