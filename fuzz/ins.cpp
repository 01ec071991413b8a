// Fuzzes the instrument bank loader: the input is an INS file, loaded
// (envelopes built, samples handed to the sound kit) and released.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/stackheap.h"
#include "platform/soundkit.h"
#include "sound/clock.h"
#include "sound/ins_bank.h"
#include "sound/midi_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
  if (std::FILE* f = std::fopen("velmora_fuzz.ins", "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  LoadInsBank("velmora_fuzz.ins");
  FreeIns();
  return 0;
}
