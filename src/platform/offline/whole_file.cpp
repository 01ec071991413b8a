/*
 * Output goes to a ".part" file, which FinishWholeFile renames or removes.
 */
#include "platform/offline/whole_file.h"

#include <string>

namespace {

std::string PartName(const char* path) { return std::string(path) + ".part"; }

}  // namespace

std::FILE* OpenWholeFile(const char* path) { return std::fopen(PartName(path).c_str(), "wb"); }

int FinishWholeFile(const char* path, std::FILE* file, int ok) {
  const std::string part = PartName(path);
  // Closing flushes buffered bytes, so a write error may first show here.
  if (std::fclose(file) != 0) ok = 0;
  if (ok && std::rename(part.c_str(), path) == 0) return 1;
  std::remove(part.c_str());
  return 0;
}
