// Fuzzes the P3D loader and, for files it accepts, one transform and draw of
// the set and its hierarchical draw at three times: the input is written to a
// file in the process's private folder, which also holds the engine's fixed
// files and is the current folder while a run lasts; each run starts on a
// fresh heap and a started engine (show_fuzz.h's copy of it).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "core/file.h"
#include "core/stackheap.h"
#include "fuzz_files.h"
#include "pd3d/p3d_check.h"
#include "pd3d/pd3d.h"
#include "pd3d/transform_chain.h"
#include "raster/raster.h"
#include "show_fuzz.h"

namespace {

constexpr int WIDTH = show_fuzz::WIDTH, HEIGHT = show_fuzz::HEIGHT;

void WriteFile(const char* name, const std::vector<unsigned char>& bytes) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A bottom-up 24-bit BMP (or 8-bit with a grey palette) of one colour.
std::vector<unsigned char> Bmp(int side, int bits) {
  const int stride = (side * bits / 8 + 3) / 4 * 4, palette = bits == 8 ? 1024 : 0;
  std::vector<unsigned char> b(static_cast<size_t>(54 + palette), 0);
  b.resize(b.size() + static_cast<size_t>(stride * side), 0x40);
  auto put = [&b](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[static_cast<size_t>(at + i)] = static_cast<unsigned char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<uint32_t>(b.size()));
  put(10, static_cast<uint32_t>(54 + palette));
  put(14, 40);
  put(18, static_cast<uint32_t>(side));
  put(22, static_cast<uint32_t>(side));
  b[26] = 1;
  b[28] = static_cast<unsigned char>(bits);
  put(30, 0);
  return b;
}

void WriteFixedFiles() {
  WriteFile("lens.bmp", Bmp(16, 24));
  WriteFile("zs_mask.bmp", Bmp(256, 8));
  WriteFile("tex.bmp", Bmp(16, 24));
  WriteFile("map.bmp", Bmp(128, 8));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsHere(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const InFuzzFolder inFolder;
  static bool ready = false;
  if (!ready) {
    WriteFixedFiles();
    std::FILE* devnull = std::freopen("/dev/null", "w", stdout);  // the loader's "- " lines
    (void)devnull;
    ready = true;
  }
  FileLayerReset();
  StackHeapReset();
  RasterReset();
  if (!show_fuzz::StartPd3d()) std::abort();
  WriteFile("input.p3d", std::vector<unsigned char>(data, data + size));
  CheckP3dFile("input.p3d", ProblemSink{[](void*, const char*) {}, nullptr});  // check mode's reading
  pd3d_object set{};
  if (ReadP3dFile(&set, "input.p3d")) {
    static uint32_t frame[WIDTH * HEIGHT];
    BuildViewMatrix(0, 0, 30, 0.3f, 0.2f, 0.1f);
    ClearZBuffer();
    TransformSet(&set);
    DrawSet(frame, &set);
    // The key tracks as StartP3D prepares them, drawn through the hierarchy.
    const float camera[6] = {0, 0, 30, 0.3f, 0.2f, 0.1f};
    for (int32_t i = 0; i < ObjectCount(set); ++i) PrepareObjectTracks(set.objects[i]);
    for (float t : {0.0f, 3.5f, 1000.0f}) {
      ClearZBuffer();
      DrawSetAnimated(frame, set, t, camera);
    }
  }
  FreeSet(&set);
  Pd3dShutdown();
  return 0;
}
