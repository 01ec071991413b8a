// Fuzzes the MIDI converter: the input is merged to format 0 with a marker at
// a beat and one at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "midiconv/midi_merge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> input(data, data + size), output;
  MidiMergeStats stats{};
  std::string error;
  const std::vector<SyncMarkerRequest> markers = {{false, 2.0, 1}, {true, 3.5, 2}};
  MergeToFormat0(input, markers, 0, &output, &stats, &error);
  return 0;
}
