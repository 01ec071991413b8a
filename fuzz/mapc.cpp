// Fuzzes the map compiler behind the level reader: a description that reads
// is compiled with a stand-in texture for each of its textures and written.
// Small levels only (a dozen boxes within +-2000), so that a level's grid
// stays small enough to compile quickly (a level spanning the whole
// coordinate range takes seconds).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/bsp_writer.h"
#include "map_build.h"
#include "map_emit.h"
#include "textures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2000) return 0;
  Level level;
  std::string error;
  if (!ParseLevel(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt", &level, &error))
    return 0;
  if (level.boxes.size() > 12) return 0;
  for (const LevelBox& b : level.boxes)
    for (int a = 0; a < 3; ++a)
      if (b.hi[a] - b.lo[a] > 2000 || b.lo[a] < -2000 || b.hi[a] > 2000) return 0;
  const std::vector<uint32_t> palette = MapPalette();
  std::vector<BspMipTexture> textures;
  for (const LevelTexture& t : level.textures)
    textures.push_back(BuildMipTexture(t.name, 16, 16, std::vector<uint32_t>(256, 0x808080), palette));
  CompiledMap map;
  BspFileData file;
  if (BuildMap(level, &map, &error) && EmitMap(level, map, textures, &file, &error)) BuildBsp(file);
  return 0;
}
