#pragma once
// Import of General MIDI instruments from a SoundFont 2 file: for each
// program of bank 0, every layer that sounds at a chosen key baked into one
// sample (sf2_bake.h), with an INS release envelope that follows the font's.

#include <map>
#include <string>
#include <vector>

#include "lib/ins_writer.h"

struct Sf2ImportOptions {
  std::vector<int> programs;  // empty: every program the font has in bank 0
  int key = 60;               // the key whose layers are baked
  std::map<int, int> keys;    // program -> key, where it differs from `key`
  int velocity = 100;
  double gainDb = -8;  // on every value: keeps dense songs below full scale
  int KeyFor(int program) const {
    auto it = keys.find(program);
    return it != keys.end() ? it->second : key;
  }
};

// False with a message in *error naming what is wrong with the file.
bool ImportSoundFont(const std::string& path, const Sf2ImportOptions& options,
                     std::vector<InsInstrumentData>* instruments, std::string* error);
