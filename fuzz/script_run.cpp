// Fuzzes a script's commands at work: the input is "test.scr" (and, split at
// NUL bytes, "a.scr", "b.scr" and "c.scr" it may include), loaded into a
// small show and run as the timeline runs it for up to 300 steps of 1/50 s,
// the universes stepped and "global" drawn after each step's commands.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "show_fuzz.h"

namespace {

constexpr int STEPS = 300;
constexpr int COMMANDS_PER_STEP = 64;  // a script jumping back without waiting ends the step
constexpr float STEP_SECONDS = 0.02f;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsHere(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const InFuzzFolder inFolder;
  show_fuzz::PrepareOnce();
  show_fuzz::WriteScripts(data, size);
  if (show_fuzz::StartEngines() && LoadScript("test.scr") && !show_fuzz::Failed()) {
    for (int step = 0; step < STEPS && !show_fuzz::Failed() && !ScriptTerminated(); step++) {
      SetScriptTime(static_cast<float>(step) * STEP_SECONDS);
      for (int i = 0; i < COMMANDS_PER_STEP && !show_fuzz::Failed() && !RunTo(); i++) {
      }
      if (show_fuzz::Failed() || ScriptTerminated()) break;
      StepUniverses();
      DrawFrame();
    }
  }
  show_fuzz::StopEngines();
  return 0;
}
