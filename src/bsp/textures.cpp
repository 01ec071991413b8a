// The map's mip textures (lump 2) into tex_pos and one pixel block.
//
// A texture whose name starts with '+' is kept empty: its faces are never
// drawn. A texture whose data offset is -1 (missing when the map was built)
// becomes a 16 x 16 checker with four mips, so that its faces still draw.

#include <cstring>

#include "bsp/bsp_load_context.h"
#include "bsp/bsp_report.h"
#include "core/byte_order.h"
#include "core/engine_exception.h"
#include "core/stackheap.h"

namespace {

constexpr int32_t CHECKER_SIZE = 16;
constexpr uint8_t CHECKER_COLOURS[2] = {0, 15};  // black and the palette's lightest grey
constexpr int32_t RECORD_BYTES = BSP_TEXTURE_NAME + 8 + 4 * BSP_MIPS;

int64_t MipBytes(int64_t width, int64_t height, int32_t m) { return (width >> m) * (height >> m); }

void FillChecker(uint8_t* pixels, int32_t m) {
  const int32_t side = CHECKER_SIZE >> m;
  const int32_t square = side / 2;
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) pixels[y * side + x] = CHECKER_COLOURS[(x / square + y / square) & 1];
}

}  // namespace

int ReadTextures(const BspLoadContext& c) {
  BspWorld& w = bspWorld;
  const int32_t length = w.lumpLength[LUMP_TEXTURES];
  const unsigned char* lump = LumpData(c, LUMP_TEXTURES);
  int32_t count = 0;
  if (length > 0) {
    if (length < 4) return BspRefuse(c.name, "texture lump of %i bytes holds no texture count", length);
    count = static_cast<int32_t>(LoadLe32(lump));
  }
  if (count > BSP_MAX_TEXTURES) return BspLoadLabel("Too many textures!\n");
  if (count < 0 || 4 + 4 * static_cast<int64_t>(count) > length)
    return BspRefuse(c.name, "texture lump of %i bytes cannot hold the offsets of %i textures", length,
                     count);

  // First pass: sizes and file positions, and the bytes of all pixels.
  int64_t total = 0;
  bool missing[BSP_MAX_TEXTURES] = {};
  for (int32_t i = 0; i < count; ++i) {
    TexPos& t = w.tex_pos[i];
    const int32_t offset = static_cast<int32_t>(LoadLe32(lump + 4 + 4 * i));
    if (offset == -1) {
      missing[i] = true;
      t.width = t.height = CHECKER_SIZE;
      for (int32_t m = 0; m < BSP_MIPS; ++m) {
        t.filePos[m] = -1;
        total += MipBytes(CHECKER_SIZE, CHECKER_SIZE, m);
      }
      continue;
    }
    if (offset < 0 || static_cast<int64_t>(offset) + RECORD_BYTES > length)
      return BspRefuse(c.name, "texture %i: its record at %i lies outside the texture lump (%i bytes)", i,
                       offset, length);
    const unsigned char* record = lump + offset;
    if (record[0] == '+') {
      t.width = t.height = 0;
      for (int32_t& pos : t.filePos) pos = -1;
      continue;
    }
    const uint32_t width = LoadLe32(record + BSP_TEXTURE_NAME);
    const uint32_t height = LoadLe32(record + BSP_TEXTURE_NAME + 4);
    if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
      return BspRefuse(c.name, "texture %i is %ux%u, larger than any texture lump", i, width, height);
    if (width == 0 || height == 0) {
      EngineExceptionf("Error in BSP-File! (textures)");
      return 0;
    }
    for (int32_t m = 0; m < BSP_MIPS; ++m) {
      const int32_t mipOffset = static_cast<int32_t>(LoadLe32(record + BSP_TEXTURE_NAME + 8 + 4 * m));
      const int64_t bytes = MipBytes(width, height, m);
      if (mipOffset < 0 || offset + static_cast<int64_t>(mipOffset) + bytes > length)
        return BspRefuse(c.name, "texture %i (%ux%u): mip %i at %i lies outside the texture lump (%i bytes)",
                         i, width, height, m, mipOffset, length);
      t.filePos[m] = w.lumpOffset[LUMP_TEXTURES] + offset + mipOffset;
      total += bytes;
    }
    t.width = static_cast<int32_t>(width);
    t.height = static_cast<int32_t>(height);
  }

  // Second pass: the pixels, all mips of all textures in one block.
  w.texturePixels = static_cast<uint8_t*>(
      total > 0 && total <= STACK_HEAP_SIZE ? pmalloc(static_cast<int32_t>(total)) : pmalloc(1));
  if (!w.texturePixels || total > STACK_HEAP_SIZE) return BspLoadLabel("tex-mem error!\n");
  uint8_t* next = w.texturePixels;
  for (int32_t i = 0; i < count; ++i) {
    TexPos& t = w.tex_pos[i];
    if (t.width == 0) continue;
    for (int32_t m = 0; m < BSP_MIPS; ++m) {
      const int64_t bytes = MipBytes(t.width, t.height, m);
      if (missing[i])
        FillChecker(next, m);
      else
        std::memcpy(next, c.data + t.filePos[m], static_cast<size_t>(bytes));
      t.mip[m] = next;
      next += bytes;
    }
  }
  w.textureCount = count;
  return 1;
}
