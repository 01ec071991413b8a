#pragma once
// Camera files for SetCam: six little-endian 32-bit floats x, y, z, a, b, c.

#include <vector>

std::vector<unsigned char> BuildCamera(const float camera[6]);
