#pragma once
// The world-map benches' start: a clean heap, file layer, raster, 3D state
// and world, then a map loaded from a folder and a frame of the given size
// with its depth buffer.

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bsp/bsp_loader.h"
#include "core/file.h"
#include "core/stackheap.h"
#include "pd3d/pd3d_state.h"
#include "raster/raster.h"

struct BenchWorld {
  std::vector<uint32_t> frame;
  std::vector<int16_t> depth;

  // False when the folder or the map cannot be opened.
  bool Open(const std::string& folder, const char* map, int width, int height) {
    if (bspWorld.loaded) FreeBsp();
    StackHeapReset();
    FileLayerReset();
    RasterReset();
    Pd3dStateReset();
    BspWorldReset();
    StackHeapInit(STACK_HEAP_SIZE, true);
    if (chdir(folder.c_str()) != 0 || ReadBspFile(map) != BSP_LOADED) return false;
    SetRasterViewport(width, height);
    raster.projectionFactor = static_cast<float>(width / 2);
    frame.assign(static_cast<size_t>(width) * height, 0);
    depth.assign(static_cast<size_t>(width) * height, 0);
    raster.target.zBuffer = depth.data();
    return true;
  }
};
