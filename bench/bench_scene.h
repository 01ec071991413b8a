#pragma once
// The scene the drawing benches share: a textured torus of 3072 faces with a
// sphere of 960 in its ring (like the bundled show's first scene), loaded from
// a P3D file written into a temporary folder, at 640 x 480.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/stackheap.h"
#include "lib/bmp_writer.h"
#include "lib/p3d_writer.h"
#include "lib/write_bytes.h"
#include "model_build.h"
#include "pd3d/matrix.h"
#include "pd3d/pd3d.h"
#include "raster/drivers.h"
#include "raster/raster.h"

constexpr int SCENE_WIDTH = 640, SCENE_HEIGHT = 480, SCENE_FACES = 3072 + 960;

inline std::vector<uint32_t> SceneChecker() {
  std::vector<uint32_t> checker(256 * 256);
  for (int i = 0; i < 256 * 256; ++i)
    checker[i] = ((i % 256 / 16 + i / 256 / 16) % 2) ? 0xD0B040u : 0x3050A0u;
  return checker;
}

// The 3D engine's start-up pictures "lens.bmp" and "zs_mask.bmp", in the current folder.
inline void WriteBenchEngineFiles() {
  WriteBytes("lens.bmp", BuildBmp24(16, 16, std::vector<uint32_t>(256, 0x808080u)), nullptr);
  std::vector<uint32_t> grey(256);
  for (uint32_t i = 0; i < 256; ++i) grey[i] = i * 0x010101u;
  WriteBytes("zs_mask.bmp", BuildBmp8(256, 256, std::vector<unsigned char>(65536, 0), grey), nullptr);
}

// A fresh stack heap and file layer and the 3D engine at the scene size, in a
// scratch folder /tmp/velmora_bench_NAME_XXXXXX that holds the engine's
// start-up files and is the current folder while the benches run; aborts
// when any of it fails.
struct BenchEngine {
  std::string folder;
  explicit BenchEngine(const std::string& name) {
    std::string pattern = "/tmp/velmora_bench_" + name + "_XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (!made || chdir(made) != 0) std::abort();
    folder = made;
    WriteBenchEngineFiles();
    StackHeapReset();
    FileLayerReset();
    StackHeapInit(STACK_HEAP_SIZE, true);
    if (Pd3dInit(SCENE_WIDTH, SCENE_HEIGHT) != 1) std::abort();
  }
  ~BenchEngine() { std::filesystem::remove_all(folder); }
};

class BenchScene {
 public:
  // 0 when the scene could not be made (the bench then ends with status 1).
  bool Open() {
    previous_ = std::filesystem::current_path();
    char pattern[] = "/tmp/bench_scene_XXXXXX";
    if (!mkdtemp(pattern)) return false;
    folder_ = pattern;
    std::filesystem::current_path(folder_);
    StackHeapInit(STACK_HEAP_SIZE);
    WriteFiles();
    return Pd3dInit(SCENE_WIDTH, SCENE_HEIGHT) && ReadP3dFile(&set_, "scene.p3d");
  }

  // Frame n of the turning scene, depth buffer cleared.
  void Draw(uint32_t* frame, int n) {
    std::fill(frame, frame + SCENE_WIDTH * SCENE_HEIGHT, 0u);
    ClearZBuffer();
    BuildViewMatrix(0, 0, 50, -0.5f, 0, 0);
    ObjectTransform(0, 0, 0, 0, n * 0.01f, 0);
    TransformSet(&set_);
    DrawSet(frame, &set_);
  }

  pd3d_object& Set() { return set_; }

  void Close() {
    FreeSet(&set_);
    Pd3dShutdown();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }

 private:
  static void WriteFiles() {
    const std::vector<uint32_t> checker = SceneChecker();
    WriteBytes("tex.bmp", BuildBmp24(256, 256, checker), nullptr);
    WriteBenchEngineFiles();
    FaceMaterial m;
    m.texture = "tex";
    m.width = m.height = 256;
    P3dOutFile file;
    file.objects.resize(2);
    AddShape(file.objects[0], MakeTorus(26, 9, 64, 24), m);  // 3072 faces
    AddShape(file.objects[1], MakeSphere(13, 32, 16), m);    // 960 faces
    WriteBytes("scene.p3d", BuildP3d(file), nullptr);
  }

  std::filesystem::path previous_, folder_;
  pd3d_object set_{};
};
