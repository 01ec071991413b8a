/*
 * Loads the shadow mask and allocates the 16-bit depth buffer with the same side length, and later
 * releases both along with the lens pixels and envTable.
 */
#include <cstdio>

#include "core/image.h"
#include "core/stackheap.h"
#include "pd3d/fixed_buffers.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/startup_files.h"

int SetupZShadowMaps() {
  pd3dState.zShadowMask = ReadBmp8Scaled("zs_mask.bmp", ZSHADOW_SIDE, ZSHADOW_SIDE);
  if (!pd3dState.zShadowMask) {
    std::fprintf(stderr, PD3D_STARTUP_FILE_MISSING, "zs_mask.bmp", ImageProblem());
    return 0;
  }
  // Two bytes per entry. If this fails, the mask stays allocated until FreeFixedBuffers.
  pd3dState.zShadowDepth = static_cast<uint16_t*>(pmalloc(ZSHADOW_SIDE * ZSHADOW_SIDE * 2));
  return pd3dState.zShadowDepth != nullptr;
}

static void FreeBlock(void* pointer) {
  if (pointer) pfree(pointer);
}

// Clearing each pointer after its release makes a second call harmless.
void FreeFixedBuffers() {
  for (LensElement& e : pd3dState.lens) {
    FreeBlock(e.pixels);
    e.pixels = nullptr;
  }
  FreeBlock(pd3dState.envTable);
  FreeBlock(pd3dState.zShadowMask);
  FreeBlock(pd3dState.zShadowDepth);
  pd3dState.envTable = nullptr;
  pd3dState.zShadowMask = nullptr;
  pd3dState.zShadowDepth = nullptr;
}
