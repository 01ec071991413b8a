// Fuzzes the world map's "palette.lmp" reader: the input is the palette file,
// from which the brightness table is built.
#include <cstddef>
#include <cstdint>

#include "bsp/bsp_loader.h"
#include "core/file.h"
#include "core/stackheap.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = FuzzPath("palette.lmp");
  static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  FileLayerReset();
  StackHeapReset();
  StackHeapInit(STACK_HEAP_SIZE, true);
  WriteFuzzFile(path, data, size);
  BuildBrightmap(path.c_str());
  return 0;
}
