// Fuzzes the script loader and check mode: the input is "test.scr" in the
// process's private folder (the current folder while a run lasts), loaded and
// checked with every module's commands installed, as `velmora --check` does.
// The files it names mostly do not exist; the check reports them.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/fatal.h"
#include "core/file.h"
#include "core/stackheap.h"
#include "fuzz_files.h"
#include "script/check.h"
#include "script/script.h"
#include "shell/modules.h"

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
    InstallShowModules();
    SetFatalExitHandler(Ignore);
    std::FILE* devnull = std::freopen("/dev/null", "w", stdout);  // the problem lines
    (void)devnull;
    ready = true;
  }
  FileLayerReset();
  StackHeapReset();
  StackHeapInit(STACK_HEAP_SIZE, true);
  WriteFuzzFile("test.scr", data, size);
  CheckScript("test.scr");
  return 0;
}
