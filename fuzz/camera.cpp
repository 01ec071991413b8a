// Fuzzes the camera files of SetCam: the input is the camera file, read by
// the command and by its check, and a frame is drawn from the camera it gave.
#include <cstddef>
#include <cstdint>

#include "script/check.h"
#include "show_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsHere(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const InFuzzFolder inFolder;
  WriteFuzzFile("input.cam", data, size);
  if (show_fuzz::StartEngines())
    show_fuzz::Run({"SetCam(input.cam)", "frame", "CreateUniverse(u)", "SelectUniverse(u)",
                    "SetCam(input.cam)", "frame"});
  show_fuzz::StopEngines();
  static const bool script = [] {
    WriteFuzzFile("test.scr", "SetCam(input.cam)\nTerminate()\n", 30);
    return true;
  }();
  (void)script;
  CheckScript("test.scr");
  return 0;
}
