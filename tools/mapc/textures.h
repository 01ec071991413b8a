#pragma once
// The map's palette (ours: a 6 x 6 x 6 colour cube and 40 greys) and the mip
// textures built from BMP images quantised to it.

#include <cstdint>
#include <string>
#include <vector>

#include "level.h"
#include "lib/bsp_writer.h"

// 256 colours 0x00RRGGBB; index 0 is black.
std::vector<uint32_t> MapPalette();

// Nearest palette index of a colour (squared distance in RGB).
unsigned char NearestColour(const std::vector<uint32_t>& palette, uint32_t colour);

// The four mips of an image (width x height pixels 0x00RRGGBB, top row
// first): each level the 2 x 2 average of the one above, every level
// quantised on its own. Sides must be powers of two from 16 to 512.
BspMipTexture BuildMipTexture(const std::string& name, int32_t width, int32_t height,
                              const std::vector<uint32_t>& pixels, const std::vector<uint32_t>& palette);

// Reads every texture of the level (BMP files below level.folder); false with
// *error naming the file and what is wrong with it.
bool LoadLevelTextures(const Level& level, std::vector<BspMipTexture>* textures, std::string* error);
