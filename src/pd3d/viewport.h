#pragma once
// Frame size, clip window and projection factor of the frame being drawn.

// Sets the raster size, centre offset and clip window, and the projection
// factor to width/2 (a 90-degree horizontal field of view).
void SetViewport(int width, int height);
float ProjectionFactor();
