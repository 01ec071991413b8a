// Fuzzes the bank builder's readers: the input is a SoundFont 2 file imported
// with every program of bank 0, then read once more as a WAV file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "insbuild/sf2_import.h"
#include "insbuild/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = FuzzPath("input.sf2");
  WriteFuzzFile(path, data, size);
  std::vector<InsInstrumentData> instruments;
  std::string error;
  ImportSoundFont(path, Sf2ImportOptions{}, &instruments, &error);
  WavSound sound;
  ReadWav(path, &sound, &error);
  return 0;
}
