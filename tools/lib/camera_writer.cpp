/*
 * Packs six floats into 24 bytes, storing each one's bit pattern as a little-endian 32-bit word.
 */
#include "lib/camera_writer.h"

#include <cstdint>
#include <cstring>

#include "core/archive_format.h"

std::vector<unsigned char> BuildCamera(const float camera[6]) {
  std::vector<unsigned char> out(24);
  for (int i = 0; i < 6; ++i) {
    uint32_t v;
    std::memcpy(&v, &camera[i], 4);
    StoreLe32(&out[static_cast<size_t>(i) * 4], v);
  }
  return out;
}
