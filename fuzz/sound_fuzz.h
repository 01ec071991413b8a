#pragma once
// Shared start of every run of the sound loaders' fuzz targets: a fresh heap,
// sound kit and MIDI state, and the input written to a file in the process's
// private folder; the loader under test opens the returned name.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/stackheap.h"
#include "fuzz_files.h"
#include "platform/soundkit.h"
#include "sound/clock.h"
#include "sound/midi_state.h"
#include "sound/synth.h"

inline const char* StartSoundFuzzRun(const char* fileName, const uint8_t* data, size_t size) {
  static std::string path;
  path = FuzzPath(fileName);
  StackHeapReset();
  StackHeapInit(STACK_HEAP_SIZE, true);
  SoundKitReset();
  SoundStateReset();
  MidiStateReset();
  MidiInstall();
  WriteFuzzFile(path, data, size);
  return path.c_str();
}
