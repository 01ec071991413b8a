// The colour table of the world map: brightmap[level * 256 + colour] is the
// palette colour brightened or darkened by the light level, on the engine's
// scale (level 195 the palette colour) or on Quake's (level 127, light byte
// 128, the palette colour; the light byte scales it, 255 twice as bright).

#include <cstdio>
#include <cstring>

#include "bsp/bsp_loader.h"
#include "bsp/bsp_report.h"
#include "core/engine_exception.h"
#include "core/file.h"
#include "core/stackheap.h"

namespace {

uint32_t EngineChannel(int value, int level) {
  const int v = static_cast<int>(value + (BSP_PLAIN_LEVEL - level) * 1.93);  // truncates toward zero
  return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

uint32_t QuakeChannel(int value, int level) {
  const int v = value * (255 - level) / (255 - BSP_QUAKE_PLAIN_LEVEL);
  return static_cast<uint32_t>(v > 255 ? 255 : v);
}

void FillBrightmap(uint32_t* table, const uint8_t* palette, BspLight light) {
  const auto channel = light == BspLight::QUAKE ? QuakeChannel : EngineChannel;
  for (int level = 0; level < 256; ++level)
    for (int c = 0; c < 256; ++c)
      table[level * 256 + c] = channel(palette[3 * c], level) << 16 |
                               channel(palette[3 * c + 1], level) << 8 | channel(palette[3 * c + 2], level);
}

}  // namespace

int BuildBrightmap(const char* paletteName) {
  FileHandle* file = FileOpen(paletteName, "rb");
  if (!file) {
    EngineExceptionf("Error creating brightmap! Pal-file not found.");
    return 0;
  }
  FileSeek(file, 0, 2);
  const int32_t length = FileTell(file);
  FileSeek(file, 0, 0);
  unsigned char palette[768];
  for (unsigned char& byte : palette) byte = static_cast<unsigned char>(FileGetc(file));
  FileClose(file);
  // A short palette would colour the map with whatever the reader gives past its end.
  if (length < 768)
    return BspRefuse(paletteName, "palette '%s' is %i bytes, 768 (256 colours) needed", paletteName, length);
  uint32_t* table = static_cast<uint32_t*>(pmalloc(256 * 256 * 4));
  if (!table) {
    BspLoadLabel("Error generating brightmap!");
    return 0;
  }
  std::memcpy(bspWorld.palette, palette, sizeof palette);
  FillBrightmap(table, palette, bspWorld.light);
  bspWorld.brightmap = table;
  return 1;
}

int32_t UnlitLevel(int32_t face) {
  const BspWorld& w = bspWorld;
  if (w.light == BspLight::QUAKE) return BSP_QUAKE_PLAIN_LEVEL;
  // A map without any light data draws every texel in its palette colour.
  return w.lightmap ? w.faces[face].styles[1] : BSP_PLAIN_LEVEL;
}

void SetBspLight(BspLight light) {
  BspWorld& w = bspWorld;
  if (w.light == light) return;
  w.light = light;
  if (!w.loaded) return;
  FillBrightmap(w.brightmap, w.palette, light);
  // Every cached surface holds colours of the old scale.
  for (int32_t k = 0; k < w.faces.count * BSP_MIPS; ++k) w.tex_cache[k].pixels = nullptr;
  CacheSetUp(w.cache, w.cache.base, w.cache.size);
}
