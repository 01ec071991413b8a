#pragma once
// PCM WAV files (8-bit unsigned or 16-bit signed, mono or stereo) for banks.

#include <cstdint>
#include <string>
#include <vector>

struct WavSound {
  int bits;      // 8 or 16
  int channels;  // 1 or 2
  int32_t sampleRate;
  std::vector<uint8_t> data;  // as stored in the file
};

// False with a message in *error naming what is wrong.
bool ReadWav(const std::string& path, WavSound* sound, std::string* error);
