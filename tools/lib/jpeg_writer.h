#pragma once
// Writing JPEG files through libjpeg's compressor, for tests and fuzz seeds:
// baseline or progressive (the library's standard scan script), colour or
// grey.

#include <cstdint>
#include <vector>

// pixels: width x height values 0x00RRGGBB, top row first (grey takes the
// green channel). Empty when the library refuses the size.
std::vector<unsigned char> BuildJpeg(int32_t width, int32_t height, const std::vector<uint32_t>& pixels,
                                     bool progressive = false, bool grey = false, int quality = 90);
