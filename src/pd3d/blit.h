#pragma once
// Rectangle blitters shared by the 3D engine's sprites and lens flares and by
// the effects: images added to a frame with saturation, clipped to the frame.

#include <cstdint>

// Adds the colour bytes of a width x height image, scaled by (scaleX, scaleY)
// with nearest-neighbour 16.16 stepping, to the frame at (x, y); the
// rectangle is trunc(scaleX * width) x trunc(scaleY * height) pixels.
void AddImageScaled(uint32_t* frame, int32_t frameWidth, int32_t frameHeight, float x, float y,
                    const uint32_t* image, int32_t width, int32_t height, float scaleX, float scaleY);
