#pragma once
// Import of General MIDI instruments from a SoundFont 2 file: for each
// program of bank 0, the sample of the zone that plays a chosen key, with its
// root, tuning, loop and attenuation, and an INS release envelope and decay
// that follow the zone's volume envelope.

#include <string>
#include <vector>

#include "lib/ins_writer.h"

struct Sf2ImportOptions {
  std::vector<int> programs;  // empty: every program the font has in bank 0
  int key = 60;               // the key whose zone is taken
  int velocity = 100;
};

// False with a message in *error naming what is wrong with the file.
bool ImportSoundFont(const std::string& path, const Sf2ImportOptions& options,
                     std::vector<InsInstrumentData>* instruments, std::string* error);
