#pragma once
// SoundFont 2 files for tests and fuzz seeds: samples and presets of bank 0,
// each preset with one zone naming its own instrument, whose zones carry the
// generators given.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Sf2OutSample {
  std::string name;
  std::vector<int16_t> values;
  uint32_t loopStart = 0, loopEnd = 0;  // relative to the sample
  uint16_t link = 0, type = 1;          // 1 mono, 2 right, 4 left
  uint32_t rate = 44100;
};

// Generator operator and amount pairs of one instrument zone.
using Sf2OutZone = std::vector<std::pair<uint16_t, int16_t>>;

struct Sf2OutPreset {
  uint16_t program;
  std::vector<Sf2OutZone> instrumentZones;  // one instrument per preset
};

std::vector<uint8_t> BuildSf2(const std::vector<Sf2OutSample>& samples,
                              const std::vector<Sf2OutPreset>& presets);
