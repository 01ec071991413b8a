// Fuzzes bonwrite's bone descriptions: the input is a description file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bone_description.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = FuzzPath("bones.txt");
  WriteFuzzFile(path, data, size);
  BoneDescription description;
  std::string error;
  ReadBoneDescription(path, &description, &error);
  return 0;
}
