#pragma once
// Little-endian output of file fields into a byte vector, for the writers.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/archive_format.h"

struct ByteOut {
  std::vector<unsigned char> bytes;
  void U32(uint32_t v) {
    unsigned char b[4];
    StoreLe32(b, v);
    bytes.insert(bytes.end(), b, b + 4);
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U16(uint32_t v) {
    bytes.push_back(static_cast<unsigned char>(v));
    bytes.push_back(static_cast<unsigned char>(v >> 8));
  }
  void F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  void Floats(const float* f, size_t n) {
    for (size_t i = 0; i < n; ++i) F32(f[i]);
  }
  // A zero-padded name field (cut at its size).
  void Name(const std::string& name, size_t field) {
    for (size_t i = 0; i < field; ++i)
      bytes.push_back(i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
  }
  void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
};
