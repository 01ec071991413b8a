/*
 * Holds the one raster state shared by the drivers and fillers, and sets up its target, window and
 * depth buffer.
 */
#include "raster/raster.h"

#include <bit>
#include <cstdio>
#include <cstdlib>

RasterState raster;

void RasterReset() { raster = RasterState{}; }

void SetRasterViewport(int32_t width, int32_t height) {
  raster.target.rasterWidth = width;
  raster.target.rasterHeight = height;
  // For 640 x 480 this is 153600 + 320 = 153920, which is row 240, column 320.
  raster.target.rasterOffset = (width * height) / 2 + width / 2;
  raster.clip.clipLeft = -(width / 2) - 1;  // one more column: the left edge is exclusive
  raster.clip.clipRight = width / 2 - 1;
  raster.clip.clipTop = -(height / 2);
  raster.clip.clipBottom = height / 2 - 1;
}

void ClearZBuffer() {
  const int64_t count = int64_t{raster.target.rasterWidth} * raster.target.rasterHeight;
  // The buffer must already hold width * height entries; 0 is the farthest depth.
  int16_t* z = raster.target.zBuffer;
  for (int64_t i = 0; i < count; ++i) z[i] = 0;
}

int Log2Size(int size) {
  // A nonzero size & (size - 1) means more than one bit is set, so not a power of two.
  if (size < 4 || size > 4096 || (size & (size - 1)) != 0) return 1;
  return std::countr_zero(unsigned(size));
}

void TriException(const char* message) {
  std::printf("TRI-Exception: [%s]\a\n", message);
  std::fflush(stdout);
  std::exit(1);
}
