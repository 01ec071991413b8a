#pragma once
// The bundled show captured by the built program, and its PNG frames read
// back as 0xRRGGBB pixels, for the show's tests.

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/run_program.h"

struct ShowSize {
  int width, height;
};

inline std::string SizeName(const ShowSize& size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// How gtest names the case in test lists (instead of its bytes).
inline void PrintTo(const ShowSize& c, std::ostream* os) { *os << SizeName(c); }

// frame_NNNNNN.png (the first is 1, one per 1/50 s of music), empty when the
// file is missing or not of the size.
inline std::vector<uint32_t> ReadFrame(const std::filesystem::path& path, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) ||
      static_cast<int>(image.width) != width || static_cast<int>(image.height) != height)
    return {};
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
  return pixels;
}

// Captures the show's archive (build/demo-vm) into dir/out with `extra`
// options (--size, --seconds). No ffmpeg on the path: frames and sound only,
// no video to wait for. Run from dir with -C, so that the run's output is
// written to dir, not to the show's folder where a parallel capture writes its own.
inline ProgramResult CaptureShow(const std::filesystem::path& dir, const std::string& extra) {
  const std::filesystem::path show = std::filesystem::path(VELMORA_BINARY_DIR) / "demo-vm";
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", "/nonexistent", 1);
  const ProgramResult run =
      RunProgram(dir, "-C '" + show.string() + "' --capture '" + (dir / "out").string() + "' " + extra);
  setenv("PATH", path.c_str(), 1);
  return run;
}
