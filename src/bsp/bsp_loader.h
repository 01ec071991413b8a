#pragma once
// Loading and releasing the world map (bspWorld, bsp/bsp_world.h).
//
// ReadBspFile reads the file through the file layer, builds the colour table
// from "palette.lmp", inverts the light data, reads the textures and computes
// the surface extents and coordinates of every face and mip level. Every index
// the drawer follows is checked against its table first: a map that breaks one
// is refused with a "- " line naming the lump. A failed load releases what it
// had taken.

#include <cstdint>

#include "bsp/bsp_world.h"

constexpr int BSP_LOADED = 1;
constexpr int BSP_FAILED = 0;  // a "- " line or label was written
constexpr int BSP_NOT_FOUND = 2;
constexpr int BSP_WRONG_VERSION = 4;

int ReadBspFile(const char* name);
// Releases everything the load took; 1.
int FreeBsp();
// Whether a world map is loaded now (for the layers above, which leave bspWorld alone).
inline bool BspLoaded() { return bspWorld.loaded != 0; }

// Steps of ReadBspFile, exposed for the tests and the tools.
// 256 levels of the 256 palette colours: channel + (195 - level) * 1.93, clamped.
int BuildBrightmap(const char* paletteName);
void CalcTexAlign(int32_t face, int32_t mip);
int CalcSurfaceCoords();

// Brightmap level at which a texel shows its palette colour, on the engine's
// scale and on Quake's.
constexpr int32_t BSP_PLAIN_LEVEL = 195;
constexpr int32_t BSP_QUAKE_PLAIN_LEVEL = 127;

// The constant level of a face without light data: on the engine's scale its
// second style byte (the palette colour's level in a map without any light
// data); on Quake's the palette colour, as Quake draws its unlit sky and liquids.
int32_t UnlitLevel(int32_t face);

// Chooses the light scale for the loaded map (its brightmap is built again and
// every cached surface dropped) and the maps loaded after it.
void SetBspLight(BspLight light);
