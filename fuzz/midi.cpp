// Fuzzes the song loader and the sequencer: the input is a MIDI file, loaded
// and played for up to 20000 sound ticks through the synthesizer (no bank).
#include "sound/sequencer.h"
#include "sound/song_check.h"
#include "sound_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* file = StartSoundFuzzRun("input.mid", data, size);
  CheckSongFile(file, ProblemSink{[](void*, const char*) {}, nullptr});  // check mode's reading to the end
  MidiSong song{};
  if (LoadMidiSong(&song, file) == MIDI_LOAD_OK) {
    StartMidiSong(&song);
    for (int tick = 0; tick < 20000 && midiState.playing.load(); tick++) RunSoundTick();
    KillMidiSong(&song);
  }
  return 0;
}
