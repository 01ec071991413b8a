#pragma once
// Bounds-checked little-endian reading from a file held in memory. Every read
// that would pass the end fails and leaves the destination untouched.

#include <cstdint>
#include <cstring>

#include "core/archive_format.h"

struct ByteCursor {
  const unsigned char* data;
  int32_t size;
  int32_t position;

  int32_t Remaining() const { return size - position; }
  bool Has(int64_t bytes) const { return bytes >= 0 && bytes <= Remaining(); }

  bool Bytes(void* destination, int32_t count) {
    if (!Has(count)) return false;
    std::memcpy(destination, data + position, static_cast<size_t>(count));
    position += count;
    return true;
  }
  bool Skip(int32_t count) {
    if (!Has(count)) return false;
    position += count;
    return true;
  }
  bool U32(uint32_t& value) {
    if (!Has(4)) return false;
    value = LoadLe32(data + position);
    position += 4;
    return true;
  }
  bool I32(int32_t& value) {
    uint32_t word;
    if (!U32(word)) return false;
    value = static_cast<int32_t>(word);
    return true;
  }
  bool U16(uint32_t& value) {
    if (!Has(2)) return false;
    value = LoadLe16(data + position);
    position += 2;
    return true;
  }
  bool F32(float& value) {
    uint32_t word;
    if (!U32(word)) return false;
    std::memcpy(&value, &word, 4);
    return true;
  }
  bool Floats(float* values, int32_t count) {
    if (!Has(static_cast<int64_t>(count) * 4)) return false;
    for (int32_t i = 0; i < count; ++i) F32(values[i]);
    return true;
  }
  // A zero-padded name field of fieldSize bytes into a buffer of at least fieldSize + 1.
  bool Name(char* destination, int32_t fieldSize) {
    if (!Bytes(destination, fieldSize)) return false;
    destination[fieldSize] = 0;
    return true;
  }
};
