// Fuzzes `vmpack extract`: the input is an archive, unpacked by the tool's
// extract path into a scratch folder that is emptied after each run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz_files.h"
#include "vmpack/extract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string archive = FuzzPath("input.vm");
  static const std::string target = FuzzPath("out");
  StackHeapReset();
  StackHeapInit(STACK_HEAP_SIZE, true);
  WriteFuzzFile(archive, data, size);
  std::error_code ignored;
  std::filesystem::remove_all(target, ignored);
  std::filesystem::create_directory(target, ignored);
  ExtractArchive(archive, target, false);
  std::filesystem::remove_all(target, ignored);
  return 0;
}
