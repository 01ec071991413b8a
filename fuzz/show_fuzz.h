#pragma once
// The show's engines as the program starts them, for targets that feed input
// through script commands: a fresh StackHeap, 3D engine and script engine at
// 64 x 48 with every command installed, in the process's private folder (the
// current folder while a run lasts; give libFuzzer absolute paths or keep
// KeepArtifactsHere). A fatal report ends the commands of the run, as it
// ends the show.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/fatal.h"
#include "core/file.h"
#include "core/stackheap.h"
#include "fuzz_files.h"
#include "lib/bmp_writer.h"
#include "pd3d/pd3d.h"
#include "pd3d/pd3d_state.h"
#include "raster/raster.h"
#include "script/command.h"
#include "script/script.h"
#include "script/script_state.h"
#include "shell/modules.h"

namespace show_fuzz {

constexpr int WIDTH = 64, HEIGHT = 48;

inline bool& Failed() {
  static bool failed = false;
  return failed;
}

inline void RecordFailure(const char*) { Failed() = true; }

inline void WriteBytes(const char* name, const std::vector<unsigned char>& bytes) {
  WriteFuzzFile(name, bytes.data(), bytes.size());
}

// Once per process: the 3D engine's fixed pictures, the commands, quiet output.
inline void PrepareOnce() {
  static const bool ready = [] {
    std::vector<uint32_t> grey(256), palette(256);
    for (uint32_t i = 0; i < 256; i++) grey[i] = 0x808080, palette[i] = i * 0x010101;
    WriteBytes("lens.bmp", BuildBmp24(16, 16, grey));
    WriteBytes("zs_mask.bmp", BuildBmp8(16, 16, std::vector<unsigned char>(256, 128), palette));
    InstallShowModules();
    SetFatalExitHandler(RecordFailure);
    std::FILE* devnull = std::freopen("/dev/null", "w", stdout);  // the loaders' and reports' lines
    return devnull != nullptr;
  }();
  (void)ready;
}

// A fresh heap and engines; false when they cannot start (which the target ignores).
inline bool StartEngines() {
  PrepareOnce();
  Failed() = false;
  FileLayerReset();
  StackHeapReset();
  StackHeapInit(STACK_HEAP_SIZE, true);
  RasterReset();
  Pd3dStateReset();
  ScriptStateReset();
  if (!Pd3dInit(WIDTH, HEIGHT)) return false;
  SetScriptFrameSize(WIDTH, HEIGHT);
  auto* frame1 = static_cast<uint32_t*>(pmalloc(WIDTH * HEIGHT * 4));
  auto* frame2 = static_cast<uint32_t*>(pmalloc(WIDTH * HEIGHT * 4));
  return frame1 && frame2 && ScriptEngineInit(frame1, frame2);
}

// Runs each command as the timeline does until one reports a failure; a
// "frame" entry steps the universes and draws "global" instead.
inline void Run(const std::vector<std::string>& commands) {
  for (const std::string& text : commands) {
    if (Failed()) return;
    if (text == "frame") {
      StepUniverses();
      DrawFrame();
      continue;
    }
    if (SplitCommand(text.c_str(), &scriptState.command) != 1) return;
    ExecuteCommand();
  }
}

// The input as test.scr and the scripts it may include (a.scr, b.scr, c.scr),
// split at NUL bytes; names past the input's end are removed.
inline void WriteScripts(const uint8_t* data, size_t size) {
  static const char* const names[] = {"test.scr", "a.scr", "b.scr", "c.scr"};
  size_t at = 0;
  for (const char* name : names) {
    std::remove(name);
    if (at > size) continue;
    const void* end = std::memchr(data + at, 0, size - at);
    const size_t length =
        end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - (data + at)) : size - at;
    WriteFuzzFile(name, data + at, length);
    at += length + 1;
  }
}

inline void StopEngines() {
  Pd3dShutdown();
  ScriptStateReset();
}

}  // namespace show_fuzz
