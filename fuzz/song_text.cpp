// Fuzzes midiconv's song texts (midiconv --text): the input is a song text,
// converted to a MIDI file and merged to format 0 as the tool does next.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "midiconv/midi_merge.h"
#include "midiconv/song_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> midi, output;
  std::string error;
  if (!SongFromText(std::string(data, data + size), &midi, &error)) return 0;
  MidiMergeStats stats{};
  MergeToFormat0(midi, {}, 0, &output, &stats, &error);
  return 0;
}
