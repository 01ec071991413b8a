// Textures of the demo level, written as 24-bit BMPs into the folder given:
// bricks for the walls, tiles for the floors, planks for the ceilings and a
// stone pattern for the corridor.

#include <cstdio>
#include <string>
#include <vector>

#include "lib/bmp_writer.h"
#include "lib/write_bytes.h"

namespace {

// Packs the channels as 0xRRGGBB. Each is clamped to 0..255 first, because a negative or too large
// sum of base colour and noise would otherwise spill into the neighbouring channels.
uint32_t Rgb(int r, int g, int b) {
  auto c = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  return c(r) << 16 | c(g) << 8 | c(b);
}

// A small repeatable noise, so the images are the same on every build.
int Noise(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // The top four bits of the hash give 0..15, so the result runs from -8 to 7.
  return static_cast<int>(h >> 28) - 8;
}

std::vector<uint32_t> Bricks(int size) {
  std::vector<uint32_t> p(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Odd rows are shifted by half a brick: upright joints fall at x = 0 and 32 in row 0, but at
      // 16 and 48 in row 1.
      const int row = y / 16, shift = (row % 2) * 16;
      const bool mortar = y % 16 == 0 || (x + shift) % 32 == 0;
      const int n = Noise(x, y);
      p[static_cast<size_t>(y) * size + x] =
          mortar ? Rgb(170 + n, 165 + n, 150 + n) : Rgb(150 + 2 * n, 60 + n, 45 + n);
    }
  return p;
}

std::vector<uint32_t> Tiles(int size) {
  std::vector<uint32_t> p(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const bool dark = ((x / 32) + (y / 32)) % 2 == 1;
      const bool seam = x % 32 == 0 || y % 32 == 0;
      // Halving truncates towards zero, which leaves -4..3, a fainter grain than the bricks have.
      const int n = Noise(x, y) / 2;
      p[static_cast<size_t>(y) * size + x] = seam   ? Rgb(40, 40, 40)
                                             : dark ? Rgb(60 + n, 80 + n, 110 + n)
                                                    : Rgb(200 + n, 195 + n, 180 + n);
    }
  return p;
}

std::vector<uint32_t> Planks(int size) {
  std::vector<uint32_t> p(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const bool seam = x % 16 == 0;
      // Each plank moves the 8-pixel grain by 3 rows, so streaks don't line up across seams: plank
      // 0 is dark at y = 0 and 1, plank 1 at y = 5 and 6.
      const int grain = ((y + 3 * (x / 16)) % 8 < 2) ? -15 : 0;
      p[static_cast<size_t>(y) * size + x] =
          seam ? Rgb(60, 35, 20) : Rgb(150 + grain, 100 + grain, 55 + grain / 2);
    }
  return p;
}

std::vector<uint32_t> Stone(int size) {
  std::vector<uint32_t> p(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Coarse noise shared by 2 x 2 pixel blocks (-24..21) plus fine noise per pixel (-8..7), so
      // n stays within -32..28.
      const int n = Noise(x / 2, y / 2) * 3 + Noise(x, y);
      const bool seam = x % 64 == 0 || y % 64 == 0;
      p[static_cast<size_t>(y) * size + x] = seam ? Rgb(50, 55, 50) : Rgb(110 + n, 120 + n, 105 + n);
    }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Usage: mapgen OUTPUT_FOLDER\n", stderr);
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  // The size goes both to the painter and to the BMP builder, so the pixel count always matches
  // the stated width and height.
  struct Image {
    const char* name;
    int size;
    std::vector<uint32_t> (*make)(int);
  };
  const Image images[] = {{"bricks.bmp", 64, Bricks},
                          {"tiles.bmp", 128, Tiles},
                          {"planks.bmp", 64, Planks},
                          {"stone.bmp", 128, Stone}};
  for (const Image& image : images) {
    std::string error;
    if (!WriteBytes(folder + image.name, BuildBmp24(image.size, image.size, image.make(image.size)),
                    &error)) {
      std::fprintf(stderr, "mapgen: %s\n", error.c_str());
      // The first failure ends the run; pictures written before it stay in the folder.
      return 1;
    }
  }
  return 0;
}
