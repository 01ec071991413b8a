// Fuzzes the PKF camera-path reader and, for files it accepts, the camera at
// times before, inside and past the path. The input is written to a file in
// the process's private folder; each run starts a fresh heap.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "core/file.h"
#include "core/stackheap.h"
#include "fuzz_files.h"
#include "pd3d/pkf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = FuzzPath("input.pkf");
  static const bool quiet = [] {
    std::FILE* devnull = std::freopen("/dev/null", "w", stdout);  // the reader's lines
    return devnull != nullptr;
  }();
  (void)quiet;
  FileLayerReset();
  StackHeapReset();
  StackHeapInit(STACK_HEAP_SIZE, true);
  WriteFuzzFile(path, data, size);
  static PkfAnim record;
  if (ReadPkfFile(&record, path.c_str())) {
    float camera[6] = {0, 0, 0, 0, 0, 0};
    const float end = record.duration;
    for (float t : {-5.0f, 0.0f, end * 0.5f, end, end + 10.0f}) EvalPkfCamera(record, t, camera);
  }
  return 0;
}
