#pragma once
// Golden frames: a frame's FNV-1a hash compared with the one stored under its
// key in a tests/golden/ file. A frame that differs is written as a PNG into
// the build folder for a person to look at; VELMORA_UPDATE_GOLDEN=1 rewrites
// the stored hash instead.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/offline/png_writer.h"

inline uint64_t HashFrame(const std::vector<uint32_t>& frame) {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t p : frame)
    for (int i = 0; i < 4; ++i) {
      h ^= (p >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  return h;
}

inline uint64_t HashBytes(const unsigned char* bytes, size_t size) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < size; ++i) {
    h ^= bytes[i];
    h *= 1099511628211ull;
  }
  return h;
}

// Compares a hash with the one stored under key in tests/golden/file (or
// stores it with VELMORA_UPDATE_GOLDEN=1); true when they match and nothing was updated.
inline bool GoldenHashMatches(const std::string& file, const std::string& key, uint64_t value,
                              std::string* stored, std::string* computed) {
  const std::string path = std::string(VELMORA_SOURCE_DIR) + "/tests/golden/" + file;
  std::map<std::string, std::string> golden;
  {
    std::ifstream in(path);
    for (std::string k, hash; in >> k >> hash;) golden[k] = hash;
  }
  char hash[24];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(value));
  const bool update = std::getenv("VELMORA_UPDATE_GOLDEN") != nullptr;
  if (update) {
    golden[key] = hash;
    std::ofstream out(path);
    for (const auto& [k, h] : golden) out << k << ' ' << h << '\n';
  }
  *stored = golden[key];
  *computed = hash;
  return *stored == *computed && !update;
}

// file: the name below tests/golden/; prefix names the PNG ("bsp_golden_").
inline void ExpectGoldenFrame(const std::string& file, const std::string& prefix, const std::string& key,
                              const std::vector<uint32_t>& pixels, int width, int height) {
  std::string stored, computed;
  if (!GoldenHashMatches(file, key, HashFrame(pixels), &stored, &computed)) {
    const std::string png = std::string(VELMORA_BINARY_DIR) + "/" + prefix + key + ".png";
    WritePng(png.c_str(), pixels.data(), width, height, width * 4);
    EXPECT_EQ(stored, computed) << "frame written to " << png;
  }
}
