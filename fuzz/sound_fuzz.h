#pragma once
// Shared start of every run of the sound loaders' fuzz targets: a fresh heap,
// sound kit and MIDI state, and the input written to a file in /tmp that the
// loader under test opens by name.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/stackheap.h"
#include "platform/soundkit.h"
#include "sound/clock.h"
#include "sound/midi_state.h"
#include "sound/synth.h"

inline void StartSoundFuzzRun(const char* fileName, const uint8_t* data, size_t size) {
  static bool once = [] {
    std::FILE* devnull = std::freopen("/dev/null", "w", stdout);  // the heap's start-up line
    (void)devnull;
    return chdir("/tmp") == 0;
  }();
  (void)once;
  StackHeapReset();
  StackHeapInit(STACK_HEAP_SIZE);
  SoundKitReset();
  SoundStateReset();
  MidiStateReset();
  MidiInstall();
  if (std::FILE* f = std::fopen(fileName, "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}
