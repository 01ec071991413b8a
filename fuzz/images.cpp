// Fuzzes the BMP and JPEG readers through the file layer: the input is
// written to a file in the process's private folder and read by every reader.
#include <cstddef>
#include <cstdint>

#include "core/file.h"
#include "core/image.h"
#include "core/stackheap.h"
#include "fuzz_files.h"

// The bundled show's pictures (up to 900 KB) would set libFuzzer's input size
// and slow every run to their size; small inputs reach every branch of the
// readers. An explicit -max_len still wins.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  AddFlagUnlessGiven(argc, argv, {"-max_len="}, "-max_len=65536");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = FuzzPath("input");
  FileLayerReset();
  StackHeapReset();
  StackHeapInit(STACK_HEAP_SIZE, true);
  WriteFuzzFile(path, data, size);
  const char* name = path.c_str();
  int32_t w = 0, h = 0;
  void* results[] = {ReadBmp(name, &w, &h),           ReadBmp8(name, &w, &h),
                     ReadBmp8Unchecked(name, &w, &h), ReadBmpScaled(name, 37, 11),
                     ReadBmp8Scaled(name, 64, 3),     ReadJpeg(name, &w, &h)};
  for (void* r : results)
    if (r) pfree(r);
  return 0;
}
