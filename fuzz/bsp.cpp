// Fuzzes the world-map loader and the draw that follows it: the input is a
// map, written with a grey "palette.lmp" into the process's private folder,
// which is the current folder while a run lasts (corpus and artifact paths
// stay relative to where libFuzzer was started); a map that loads is drawn
// from a few eyes, with either dynamic light in some draws, and released; its
// entities are read too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bsp/bsp_loader.h"
#include "bsp/draw_bsp.h"
#include "bsp/dynamic_light.h"
#include "bsp/entities.h"
#include "core/fatal.h"
#include "core/file.h"
#include "core/stackheap.h"
#include "fuzz_files.h"
#include "pd3d/pd3d_state.h"
#include "raster/raster.h"

namespace {
void Ignore(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsHere(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const InFuzzFolder inFolder;
  static bool ready = false;
  if (!ready) {
    std::FILE* palette = std::fopen("palette.lmp", "wb");
    if (!palette) std::abort();
    for (int i = 0; i < 768; ++i) std::fputc(i / 3, palette);
    std::fclose(palette);
    SetFatalExitHandler(Ignore);
    ready = true;
  }
  FileLayerReset();
  StackHeapReset();
  BspWorldReset();
  RasterReset();
  Pd3dStateReset();
  std::FILE* devnull = std::freopen("/dev/null", "w", stdout);  // the loader's lines
  (void)devnull;
  StackHeapInit(STACK_HEAP_SIZE, true);
  std::FILE* f = std::fopen("map.bsp", "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  std::vector<BspEntity> entities;
  std::string reason;
  BspStart start;
  if (ReadBspEntities("map.bsp", &entities, &reason)) FindPlayerStart(entities, &start);
  if (ReadBspFile("map.bsp") != BSP_LOADED) return 0;
  static std::vector<uint32_t> frame(160 * 120);
  static std::vector<int16_t> depth(160 * 120);
  SetRasterViewport(160, 120);
  raster.projectionFactor = 80.0f;
  raster.target.zBuffer = depth.data();
  const float eyes[][3] = {{0, 0, 0}, {64, 32, -64}, {-500, 100, 900}};
  for (const auto& eye : eyes)
    for (int turn = 0; turn < 4; ++turn) {
      if (turn == 1) SetLight1(300.0f, eye[0], eye[1], eye[2]);  // the dynamic lights, one draw each
      if (turn == 2) SetLight2(3.0f, eye[0] + 40.0f, eye[1], eye[2]);
      DrawBsp(frame.data(), eye[0], eye[1], eye[2], 0.3f, 1.57f * turn, 0.0f);
    }
  FreeBsp();
  return 0;
}
