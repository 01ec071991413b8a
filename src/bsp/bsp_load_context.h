#pragma once
// What the load steps share: the whole map file in memory and its name.

#include <cstdint>

#include "bsp/bsp_world.h"

struct BspLoadContext {
  const char* name;
  const unsigned char* data;  // the whole file
  int32_t size;
};

// A lump's bytes; null for an empty lump.
inline const unsigned char* LumpData(const BspLoadContext& c, BspLump lump) {
  return bspWorld.lumpLength[lump] > 0 ? c.data + bspWorld.lumpOffset[lump] : nullptr;
}

// Textures (lump 2) into tex_pos and one pixel block; 1 or 0.
int ReadTextures(const BspLoadContext& c);
// Every index the drawer follows, against its table; 1 or 0 after a "- " line.
int CheckBspIndices(const BspLoadContext& c);
// Each face's light samples lie inside the lighting lump (after CalcTexAlign).
int CheckLightExtents(const BspLoadContext& c);
