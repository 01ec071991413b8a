/*
 * Creates or truncates a file and writes the bytes in one call.
 */
#include "lib/write_bytes.h"

#include <cstdio>

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot create '" + path + "'";
    return false;
  }
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing can fail too, when buffered data cannot be flushed. It comes first in the test so that
  // it also runs after a short write.
  if (std::fclose(f) != 0 || !ok) {
    if (error) *error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}
