#pragma once
// Writing BMP files in the layouts the engine's readers take: 24-bit colour
// and 8-bit palettised, 40-byte info header, rows padded to 4 bytes, stored
// bottom-up (or top-down with a negative height when asked).

#include <cstdint>
#include <vector>

// pixels: width x height values 0x00RRGGBB, top row first.
std::vector<unsigned char> BuildBmp24(int32_t width, int32_t height, const std::vector<uint32_t>& pixels,
                                      bool topDown = false);

// indices: width x height palette indices, top row first; palette: 256 values 0x00RRGGBB.
std::vector<unsigned char> BuildBmp8(int32_t width, int32_t height, const std::vector<unsigned char>& indices,
                                     const std::vector<uint32_t>& palette, bool topDown = false);
