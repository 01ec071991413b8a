// The colour table of the world map: brightmap[level * 256 + colour] is the
// palette colour brightened (levels below 195) or darkened (above 195).

#include <cstdio>

#include "bsp/bsp_loader.h"
#include "bsp/bsp_report.h"
#include "core/engine_exception.h"
#include "core/file.h"
#include "core/stackheap.h"

static uint32_t Channel(int value, int level) {
  const int v = static_cast<int>(value + (BSP_PLAIN_LEVEL - level) * 1.93);  // truncates toward zero
  return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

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
  for (int level = 0; level < 256; ++level)
    for (int c = 0; c < 256; ++c)
      table[level * 256 + c] = Channel(palette[3 * c], level) << 16 |
                               Channel(palette[3 * c + 1], level) << 8 | Channel(palette[3 * c + 2], level);
  bspWorld.brightmap = table;
  return 1;
}
