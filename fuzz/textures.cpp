// Fuzzes face textures through the 3D engine's texture loader: the input is
// a texture named as a P3D face names one, "t.bmp" and "t.jpg" (each name is
// tried under the other extension too, as the loader does).
#include <cstddef>
#include <cstdint>

#include "core/file.h"
#include "core/stackheap.h"
#include "fuzz_files.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/texture.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsHere(argc, argv);
  // As the images target: the show's pictures (up to 384 KB) would set the input size of every run.
  AddFlagUnlessGiven(argc, argv, {"-max_len="}, "-max_len=65536");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const InFuzzFolder inFolder;
  FileLayerReset();
  StackHeapReset();
  StackHeapInit(STACK_HEAP_SIZE, true);
  Pd3dStateReset();
  pd3dState.quietLoads = 1;
  WriteFuzzFile("t.bmp", data, size);
  WriteFuzzFile("u.jpg", data, size);
  for (const char* name : {"t.bmp", "u.jpg", "t.jpg"}) LoadTexture(name);  // the next run resets the heap
  return 0;
}
