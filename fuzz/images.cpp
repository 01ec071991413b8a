// Fuzzes the BMP and JPEG readers through the file layer: the input is
// written to a file in a private folder (absolute name: the current folder
// holds the corpus) and read by every reader.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/file.h"
#include "core/image.h"
#include "core/stackheap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static char path[64] = "";
  if (!path[0]) {
    char folder[] = "/tmp/velmora_fuzz_XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    std::snprintf(path, sizeof path, "%s/input", folder);
  }
  FileLayerReset();
  StackHeapReset();
  std::FILE* devnull = std::freopen("/dev/null", "w", stdout);  // the heap's start-up line
  (void)devnull;
  StackHeapInit(STACK_HEAP_SIZE);
  std::FILE* f = std::fopen(path, "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  int32_t w = 0, h = 0;
  void* results[] = {ReadBmp(path, &w, &h), ReadBmp8(path, &w, &h), ReadBmp8Unchecked(path, &w, &h),
                     ReadBmpScaled(path, 37, 11), ReadBmp8Scaled(path, 64, 3), ReadJpeg(path, &w, &h)};
  for (void* r : results)
    if (r) pfree(r);
  return 0;
}
