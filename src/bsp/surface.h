#pragma once
// Face surfaces: a face's 8-bit mip texture combined with its light samples
// through the brightmap into a 32-bit image kept in the surface cache.

#include <cstdint>

#include "bsp/surface_cache.h"

// What RenderTexture builds one surface from.
struct SurfaceSource {
  int32_t w, h;                         // surface size in texels of the mip
  const uint8_t* texture;               // the mip's colour indices
  int32_t textureWidth, textureHeight;  // of the mip
  int32_t mip;
  const uint8_t* light;  // brightmap levels, one per block corner; null: the constant level
  int32_t s0, t0;        // surface origin in texels of the mip (mins s, mins t)
  int32_t level;         // the constant level of a face without light data
};

// Builds the surface into the cache for the record; 0 after an engine exception.
int RenderTexture(const SurfaceSource& source, TexCache& record);

// Bytes of the cache block of a w x h surface: (h + 2) rows of W texels.
int64_t SurfaceBlockBytes(int32_t w, int32_t h);

// The mip level for a face whose nearest vertex is at camera z.
int32_t ChooseMip(float zmin);

// Removes the surface of tex_cache[key] (key = face * 4 + mip) from the cache.
void DelTex(int32_t key);
