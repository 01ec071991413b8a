// Fuzzes the song loader and the sequencer: the input is a MIDI file, loaded
// and played for up to 20000 sound ticks through the synthesizer (no bank).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/stackheap.h"
#include "sound/clock.h"
#include "sound/sequencer.h"
#include "sound/synth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    std::FILE* devnull = std::freopen("/dev/null", "w", stdout);  // the heap's start-up line
    (void)devnull;
    return chdir("/tmp") == 0;
  }();
  (void)once;
  StackHeapReset();
  StackHeapInit(STACK_HEAP_SIZE);
  SoundStateReset();
  MidiStateReset();
  MidiInstall();
  if (std::FILE* f = std::fopen("velmora_fuzz.mid", "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  MidiSong song{};
  if (LoadMidiSong(&song, "velmora_fuzz.mid") == MIDI_LOAD_OK) {
    StartMidiSong(&song);
    for (int tick = 0; tick < 20000 && midiState.playing.load(); tick++) RunSoundTick();
    KillMidiSong(&song);
  }
  return 0;
}
