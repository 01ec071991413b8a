// Fuzzes insbuild's bank descriptions and its WAV reader: the input is read
// as a description ("bank.txt") and as a WAV file ("s.wav", the name a
// description's sample line can give, so it reads the same bytes as a sound).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "insbuild/description.h"
#include "insbuild/wav_reader.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsHere(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const InFuzzFolder inFolder;  // a description names its samples relative to the current folder
  WriteFuzzFile("bank.txt", data, size);
  WriteFuzzFile("s.wav", data, size);
  std::vector<InsInstrumentData> instruments;
  std::string error;
  BuildFromDescription("bank.txt", &instruments, &error);
  WavSound sound;
  ReadWav("s.wav", &sound, &error);
  return 0;
}
