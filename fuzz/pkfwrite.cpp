// Fuzzes pkfwrite's key lists: the input is a key list file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_files.h"
#include "key_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = FuzzPath("keys.txt");
  WriteFuzzFile(path, data, size);
  PkfOutFile file;
  std::string error;
  ReadKeyList(path, &file, &error);
  return 0;
}
