#include "pd3d/pd3d.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/viewport.h"

void SetViewport(int width, int height) {
  Pd3dState& s = pd3dState;
  s.rasterWidth = width;
  s.rasterHeight = height;
  s.rasterOffset = (width * height) / 2 + width / 2;
  s.clipLeft = -(width / 2) - 1;
  s.clipRight = width / 2 - 1;
  s.clipTop = -(height / 2);
  s.clipBottom = height / 2 - 1;
  s.projectionFactor = static_cast<float>(width / 2);
}

void SetProjectionFactor(float factor) { pd3dState.projectionFactor = factor; }
float ProjectionFactor() { return pd3dState.projectionFactor; }

void SetDepthBuffer(uint16_t* depthBuffer) { pd3dState.zBuffer = depthBuffer; }
uint16_t* CurrentDepthBuffer() { return pd3dState.zBuffer; }
