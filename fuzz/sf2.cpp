// Fuzzes the bank builder's readers: the input is a SoundFont 2 file imported
// with every program of bank 0, then read once more as a WAV file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "insbuild/sf2_import.h"
#include "insbuild/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = "/tmp/velmora_fuzz_" + std::to_string(getpid()) + ".sf2";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  std::vector<InsInstrumentData> instruments;
  std::string error;
  ImportSoundFont(path, Sf2ImportOptions{}, &instruments, &error);
  WavSound sound;
  ReadWav(path, &sound, &error);
  std::remove(path.c_str());
  return 0;
}
