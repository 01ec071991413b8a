/*
 * Reads a file in 64 KB blocks until fread returns nothing, then asks ferror whether that was the
 * end or a failure; *bytes is left alone when the file cannot be opened.
 */
#include "lib/read_bytes.h"

#include <cstdio>

bool ReadBytes(const std::string& path, std::vector<unsigned char>* bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  bytes->clear();
  unsigned char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes->insert(bytes->end(), buffer, buffer + got);
  bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}
