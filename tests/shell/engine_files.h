#pragma once
// The 3D engine's fixed pictures, which every show folder of a whole run needs.

#include <filesystem>
#include <fstream>
#include <vector>

#include "lib/bmp_writer.h"

inline void WriteEngineFiles(const std::filesystem::path& dir) {
  auto write = [&](const char* name, const std::vector<unsigned char>& bytes) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  write("lens.bmp", BuildBmp24(16, 16, std::vector<uint32_t>(256, 0x808080)));
  std::vector<uint32_t> palette(256);
  for (uint32_t i = 0; i < 256; i++) palette[i] = i * 0x010101;
  write("zs_mask.bmp", BuildBmp8(16, 16, std::vector<unsigned char>(256, 128), palette));
}
