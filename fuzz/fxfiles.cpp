// Fuzzes the pictures effects read (masks, maps, bitmaps and textures): the
// input is "input.bmp", given to each effect that reads a file, which is then
// switched on, drawn for two frames and switched off.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "show_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsHere(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const InFuzzFolder inFolder;
  WriteFuzzFile("input.bmp", data, size);
  static const std::vector<std::vector<std::string>> uses = {
      {"CreateUniverse(other)", "FxInit(tfade,input.bmp)", "FxOn(tfade,other,0,100,1)", "frame", "frame",
       "FxOff(tfade)", "FxKill(tfade)"},
      {"FxInit(schwab,input.bmp)", "FxOn(schwab)", "frame", "frame", "FxOff(schwab)", "FxKill(schwab)"},
      {"FxOn(screen_bitmap,input.bmp)", "frame", "frame", "FxOff(screen_bitmap)"},
      {"FxOn(tuch3d,-60,-45,90,60,45,90,input.bmp,0)", "frame", "frame", "FxOff(tuch3d)"},
      {"FxOn(water3d,0,0,10,10,0,input.bmp,input.bmp,1)", "frame", "frame", "FxOff(water3d)"},
      {"FxOn(blob,0,0,80,input.bmp,input.bmp,0,3,1)", "frame", "frame", "FxOff(blob)"},
  };
  for (const auto& use : uses) {
    if (show_fuzz::StartEngines()) show_fuzz::Run(use);
    show_fuzz::StopEngines();
  }
  return 0;
}
