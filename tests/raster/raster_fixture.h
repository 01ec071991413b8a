#pragma once
// A small raster target for the rasterizer tests: frame, z-buffer and helpers
// that place polygons by raster column and row.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raster/raster.h"

class RasterTargetTest : public testing::Test {
 public:
  void UseTarget(int w, int h) {
    RasterReset();
    SetRasterViewport(w, h);
    width = w;
    height = h;
    frame.assign(size_t(w) * h, 0);
    zbuf.assign(size_t(w) * h, 0);
    raster.target.zBuffer = zbuf.data();
    raster.projectionFactor = float(w / 2);
  }
  void SetUp() override { UseTarget(32, 32); }

  // Screen coordinates of a raster column / row.
  float Sx(float column) const { return column - float(width / 2); }
  float Sy(float row) const { return row - float(height / 2); }
  uint32_t& At(int column, int row) { return frame[size_t(row) * width + column]; }
  int16_t& Z(int column, int row) { return zbuf[size_t(row) * width + column]; }

  int width = 0, height = 0;
  std::vector<uint32_t> frame;
  std::vector<int16_t> zbuf;
};

// 16.16 depth of a camera distance.
inline float DepthOf(float z) { return Z_SCALE / z; }
