/*
 * Turns the level's BMP images into paletted mip textures. LoadLevelTextures reads and checks each
 * image, and BuildMipTexture shrinks it step by step and maps each pixel to the nearest entry of
 * the palette from MapPalette. While loading, the working directory of the whole process is the
 * level's folder, so other code using relative paths must not run at the same time.
 */
#include "textures.h"

#include <filesystem>
#include <unordered_map>

#include "core/image.h"
#include "core/stackheap.h"

std::vector<uint32_t> MapPalette() {
  std::vector<uint32_t> p;
  // Blue changes fastest, so a cube colour has index 36r + 6g + b: steps 1, 2, 3 give index 51,
  // colour 0x336699.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        p.push_back(static_cast<uint32_t>(r * 51) << 16 | static_cast<uint32_t>(g * 51) << 8 |
                    static_cast<uint32_t>(b * 51));
  // Greys between the cube's steps.
  for (int i = 1; p.size() < 256; ++i) {
    // Dividing by 41 for i from 1 to 40 gives 6 up to 248, so black and white, already in the
    // cube, are not repeated.
    const uint32_t v = static_cast<uint32_t>(i * 255 / 41);
    p.push_back(v << 16 | v << 8 | v);
  }
  return p;
}

unsigned char NearestColour(const std::vector<uint32_t>& palette, uint32_t colour) {
  const int r = colour >> 16 & 255, g = colour >> 8 & 255, b = colour & 255;
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
    const int dr = (palette[i] >> 16 & 255) - r, dg = (palette[i] >> 8 & 255) - g,
              db = (palette[i] & 255) - b;
    const int d = dr * dr + dg * dg + db * db;
    // The strict comparison lets the lowest index win a tie.
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return static_cast<unsigned char>(best);
}

BspMipTexture BuildMipTexture(const std::string& name, int32_t width, int32_t height,
                              const std::vector<uint32_t>& pixels, const std::vector<uint32_t>& palette) {
  BspMipTexture t;
  t.name = name;
  t.width = width;
  t.height = height;
  // Shared by all mips, so the palette search runs once for each distinct colour.
  std::unordered_map<uint32_t, unsigned char> nearest;
  // Holds unquantised colours throughout: each mip is averaged from these and not from palette
  // indices, so matching errors do not build up.
  std::vector<uint32_t> level = pixels;
  int32_t w = width, h = height;
  for (int m = 0; m < BSP_MIPS; ++m) {
    if (m > 0) {
      std::vector<uint32_t> half(static_cast<size_t>(w / 2) * (h / 2));
      for (int32_t y = 0; y < h / 2; ++y)
        for (int32_t x = 0; x < w / 2; ++x) {
          uint32_t sum[3] = {};
          for (int32_t dy = 0; dy < 2; ++dy)
            for (int32_t dx = 0; dx < 2; ++dx) {
              const uint32_t c = level[static_cast<size_t>(2 * y + dy) * w + 2 * x + dx];
              for (int ch = 0; ch < 3; ++ch) sum[ch] += c >> (8 * ch) & 255;
            }
          // Adding 2 before dividing by 4 rounds to nearest: a sum of 6 gives 2, a sum of 5 gives
          // 1.
          half[static_cast<size_t>(y) * (w / 2) + x] =
              (sum[2] + 2) / 4 << 16 | (sum[1] + 2) / 4 << 8 | (sum[0] + 2) / 4;
        }
      level.swap(half);
      w /= 2;
      h /= 2;
    }
    t.mips[m].resize(level.size());
    for (size_t i = 0; i < level.size(); ++i) {
      // The top byte is masked off so that it cannot split one colour into several cache entries.
      const uint32_t c = level[i] & 0xFFFFFF;
      auto found = nearest.find(c);
      if (found == nearest.end()) found = nearest.emplace(c, NearestColour(palette, c)).first;
      t.mips[m][i] = found->second;
    }
  }
  return t;
}

namespace {

// A power of two has a single bit set, so side & (side - 1) is zero; 48 & 47 is 32, so 48 is
// refused.
bool SideAllowed(int32_t side) { return side >= 16 && side <= 512 && (side & (side - 1)) == 0; }

}  // namespace

// Textures are appended in the level's order, which face texture indices depend on. After a
// failure, those already built stay in the list.
bool LoadLevelTextures(const Level& level, std::vector<BspMipTexture>* textures, std::string* error) {
  const std::vector<uint32_t> palette = MapPalette();
  // The image readers take short names through the file layer: read from the
  // description's folder.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::error_code ec;
  std::filesystem::current_path(level.folder, ec);
  if (ec) {
    *error = level.path + ": its folder " + level.folder + " cannot be entered";
    return false;
  }
  // Failures in the loop break instead of returning, so the previous folder is restored below in
  // either case.
  bool ok = true;
  for (const LevelTexture& lt : level.textures) {
    int32_t w = 0, h = 0;
    uint32_t* pixels = ReadBmp(lt.file.c_str(), &w, &h);
    const std::string where = level.path + ":" + std::to_string(lt.line) + ": texture '" + lt.name + "': ";
    if (!pixels) {
      *error = where + lt.file + " is missing or not a readable BMP (" + ImageProblem() + ")";
      ok = false;
      break;
    }
    std::vector<uint32_t> rgb(pixels, pixels + static_cast<size_t>(w) * h);
    // The pixels are copied by now, and freeing them before the size check covers the failing path
    // too.
    pfree(pixels);
    if (!SideAllowed(w) || !SideAllowed(h)) {
      *error = where + lt.file + " is " + std::to_string(w) + " x " + std::to_string(h) +
               " (each side must be a power of two from 16 to 512)";
      ok = false;
      break;
    }
    textures->push_back(BuildMipTexture(lt.name, w, h, rgb, palette));
  }
  std::filesystem::current_path(previous, ec);
  return ok;
}
