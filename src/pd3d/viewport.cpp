/*
 * Holds the projection factor and depth buffer in the shared raster state; SetViewport overwrites
 * the factor (width 321 gives 160), so SetProjectionFactor must come after it.
 */
#include "pd3d/viewport.h"
#include "pd3d/pd3d.h"
#include "raster/raster.h"

void SetViewport(int width, int height) {
  SetRasterViewport(width, height);
  raster.projectionFactor = static_cast<float>(width / 2);
}

void SetProjectionFactor(float factor) { raster.projectionFactor = factor; }
float ProjectionFactor() { return raster.projectionFactor; }

void SetDepthBuffer(uint16_t* depthBuffer) {
  raster.target.zBuffer = reinterpret_cast<int16_t*>(depthBuffer);
}
uint16_t* CurrentDepthBuffer() { return reinterpret_cast<uint16_t*>(raster.target.zBuffer); }
