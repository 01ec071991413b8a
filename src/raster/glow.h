#pragma once
// Glowing lines: additive splats along the edges of a face.

#include <cstdint>

#include "raster/raster.h"

// Draws the edges of a camera-space face (3 floats per vertex) as glow lines
// into dest; nothing if any vertex is nearer than NEAR_Z or the face is a
// back face.
void PolyWire(uint32_t* dest, int n, const float* camera);

// A line's end points in integer screen coordinates (relative to the centre).
struct WireLineEnds {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Clips the line to the window kept 4 pixels inside it, so that no splat
// leaves the frame. Returns false when nothing of the line is left.
bool ClipWireLine(const ClipWindow& window, WireLineEnds* line);

// Splats every pixel of a clipped line into frame.
void WalkWireLine(uint32_t* frame, const WireLineEnds& line);

// ClipWireLine, then WalkWireLine with raster.clip.
void WireLine(uint32_t* frame, WireLineEnds line);

// Adds brightness to the frame pixel at raster (x, y) (origin top-left) and a
// quarter of it to its four neighbours.
void GlowSplat(uint32_t* frame, int x, int y, int brightness);

// Adds a (0..255) to B, G and R with saturation; the top byte becomes 0.
void AddBrightness(uint32_t* pixel, int a);
