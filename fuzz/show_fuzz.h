#pragma once
// The show's engines as the program starts them, for targets that feed input
// through script commands: a fresh StackHeap, 3D engine and script engine at
// 64 x 48 with every command installed (the 3D engine started once and its
// started state put back per input), in the process's private folder (the
// current folder while a run lasts; give libFuzzer absolute paths or keep
// KeepArtifactsHere). A fatal report ends the commands of the run, as it
// ends the show.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "core/fatal.h"
#include "core/file.h"
#include "core/stackheap.h"
#if STACK_HEAP_POISONED
#include <sanitizer/asan_interface.h>
#endif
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

// The StackHeap and the 3D engine as Pd3dInit leaves them at WIDTH x HEIGHT,
// copied once per process: its fixed textures and tables (the screen
// reflection, the shadow texture, the z-shadow maps) take nine tenths of a
// whole start-up, so each input gets this copy put back instead. The heap's
// table and every block's bytes come back, and under AddressSanitizer each
// block's requested bytes are opened again as a fresh pmalloc opens them (the
// rest of the area stays poisoned as free space).
struct StartedEngine {
  struct Block {
    int32_t offset = 0;
    std::vector<unsigned char> bytes;  // the block's requested bytes
  };
  int32_t n_elements = 0;
  int32_t maxFill = 0;
  std::vector<StackHeapElement> elements;
  std::vector<Block> blocks;
  Pd3dState pd3d{};
  RasterState raster{};
  bool started = false;
};
static_assert(std::is_trivially_copyable_v<Pd3dState> && std::is_trivially_copyable_v<RasterState>,
              "the engine's state is copied as bytes");

// The requested bytes of a block handed out by pmalloc: under AddressSanitizer
// the open part before its poisoned slack, otherwise the whole block.
inline size_t RequestedBytes(const StackHeapElement& e) {
  const unsigned char* start = stackHeap.area + e.offset;
#if STACK_HEAP_POISONED
  const void* poisoned =
      __asan_region_is_poisoned(const_cast<unsigned char*>(start), static_cast<size_t>(e.size));
  return poisoned ? static_cast<size_t>(static_cast<const unsigned char*>(poisoned) - start)
                  : static_cast<size_t>(e.size);
#else
  return static_cast<size_t>(e.size);
#endif
}

inline StartedEngine CopyStartedEngine() {
  StartedEngine copy;
  copy.n_elements = stackHeap.n_elements;
  copy.maxFill = stackHeap.maxFill;
  copy.elements.assign(stackHeap.elements, stackHeap.elements + stackHeap.n_elements);
  for (const StackHeapElement& e : copy.elements) {
    if (!e.used) continue;
    const unsigned char* start = stackHeap.area + e.offset;
    copy.blocks.push_back({e.offset, std::vector<unsigned char>(start, start + RequestedBytes(e))});
  }
  copy.pd3d = pd3dState;
  copy.raster = raster;
  copy.started = true;
  return copy;
}

// Puts the copy back into a heap just set up (all of it free and poisoned).
inline void RestoreStartedEngine(const StartedEngine& copy) {
  stackHeap.n_elements = copy.n_elements;
  stackHeap.maxFill = copy.maxFill;
  std::memcpy(stackHeap.elements, copy.elements.data(), copy.elements.size() * sizeof(StackHeapElement));
  for (const StartedEngine::Block& block : copy.blocks) {
    unsigned char* start = stackHeap.area + block.offset;
#if STACK_HEAP_POISONED
    ASAN_UNPOISON_MEMORY_REGION(start, block.bytes.size());
#endif
    if (!block.bytes.empty()) std::memcpy(start, block.bytes.data(), block.bytes.size());
  }
  for (const StackHeapElement& e : copy.elements)
    if (e.used && e.offset + e.size > stackHeap.unpoisonedEnd) stackHeap.unpoisonedEnd = e.offset + e.size;
  pd3dState = copy.pd3d;
  raster = copy.raster;
}

// The heap and the 3D engine as Pd3dInit(WIDTH, HEIGHT) leaves them, after the
// caller has reset them: the first call starts the engine (from the fixed
// files in the current folder) and keeps its copy, later calls put the copy
// back. False when the engine cannot start.
inline bool StartPd3d() {
  static StartedEngine started;
  StackHeapInit(STACK_HEAP_SIZE, true);
  if (started.started) {
    RestoreStartedEngine(started);
    return true;
  }
  if (!Pd3dInit(WIDTH, HEIGHT)) return false;
  started = CopyStartedEngine();
  return true;
}

// A fresh show on a started 3D engine; false when it cannot start (which the
// target ignores).
inline bool StartEngines() {
  PrepareOnce();
  Failed() = false;
  ResetShowModules();  // the last input's show forgotten by every module
  if (!StartPd3d()) return false;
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
