// Fuzzes the script loader with its includes, and check mode over what it
// read: the input's parts, split at NUL bytes, are "test.scr", "a.scr",
// "b.scr" and "c.scr" in the private folder, so a script can include the
// others (and name them as any other file its commands read).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "script/check.h"
#include "show_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsHere(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const InFuzzFolder inFolder;
  show_fuzz::PrepareOnce();
  show_fuzz::WriteScripts(data, size);
  FileLayerReset();
  StackHeapReset();
  StackHeapInit(STACK_HEAP_SIZE, true);
  CheckScript("test.scr");
  // The loader as the show calls it, into a fresh engine.
  if (show_fuzz::StartEngines()) LoadScript("test.scr");
  show_fuzz::StopEngines();
  return 0;
}
