#pragma once
// Glowing lines: additive splats along the edges of a face.

#include <cstdint>

// Draws the edges of a camera-space face (3 floats per vertex) as glow lines;
// nothing if any vertex is nearer than NEAR_Z or the face is a back face.
void PolyWire(uint32_t* dest, int n, const float* camera);

// Line in integer screen coordinates (relative to the centre) into
// raster.wireDestination, kept 4 pixels inside the clip window.
void WireLine(int x0, int y0, int x1, int y1);

// Adds brightness to the pixel at raster (x, y) (origin top-left) and a
// quarter of it to its four neighbours.
void GlowSplat(int x, int y, int brightness);

// Adds a (0..255) to B, G and R with saturation; the top byte becomes 0.
void AddBrightness(uint32_t* pixel, int a);
