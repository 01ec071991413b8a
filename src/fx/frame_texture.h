#pragma once
// A frame copied into a texture whose rows are FRAME_TEXTURE_WIDTH texels:
// the texture's top-left 320 x 240 texels receive the picture (used by
// "rendertexture" and the rippling sheet).

#include <cstdint>

constexpr int32_t FRAME_TEXTURE_WIDTH = 512;
constexpr int32_t FRAME_TEXTURE_HEIGHT = 256;

// 320 x 240 pixel for pixel; 640 x 480 every second pixel of every second
// row; 400 x 300 four of every five columns (5k .. 5k + 3) and rows 5j,
// 5j + 2, 5j + 3, 5j + 4. 1, or 0 for any other frame size (nothing written).
int CopyFrameToTexture(const uint32_t* frame, int32_t width, int32_t height, uint32_t* texture);
