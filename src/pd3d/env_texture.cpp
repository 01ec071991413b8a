/*
 * Works out once, for one frame size, which frame pixel each reflection texel shows, so that
 * refreshing the texture is a plain table copy. SetupEnvTexture must have succeeded before
 * RebuildEnvTexture runs, since the copy checks neither slot nor table. The shadow texture is only
 * allocated, cleared and registered here.
 */
#include <cmath>

#include "core/stackheap.h"
#include "pd3d/fixed_buffers.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/texture.h"

// Fish-eye mapping of the frame: texel (i, j) looks at the frame pixel whose
// offset from the centre grows with the tangent of the texel's angle.
static int32_t EnvTableEntry(int i, int j, int width, int height) {
  const float b = static_cast<float>(2 * i - 256) / 256.0f;
  const float a = static_cast<float>(2 * j - 256) / 256.0f;
  const float rootB = std::sqrt(1.0f - b * b), rootA = std::sqrt(1.0f - a * a);
  if (rootB == 0.0f || rootA == 0.0f) return 0;
  // b / rootB is the tangent of the angle whose sine is b. With width 640, i = 192 gives b = 0.5,
  // an offset of 64 * 0.577 = 36.9 and x = 356.
  const int32_t x = static_cast<int32_t>(static_cast<float>(width / 2) + 64.0f * b / rootB);
  const int32_t y = static_cast<int32_t>(static_cast<float>(height / 2) + 64.0f * a / rootA);
  if (x < 0 || x >= width || y < 0 || y >= height) return 0;
  return y * width + x;
}

int SetupEnvTexture(int width, int height) {
  const int32_t bytes = ENV_TABLE_SIZE * 4;
  uint32_t* pixels = static_cast<uint32_t*>(pmalloc(bytes));
  if (!pixels) return 0;
  for (int k = 0; k < ENV_TABLE_SIZE; ++k) pixels[k] = 0;
  pd3dState.envTexture = AddPermanentSlot(pixels, ENV_TEXTURE_SIDE, ENV_TEXTURE_SIDE, "$env$");
  if (pd3dState.envTexture < 0) return 0;
  pd3dState.envTable = static_cast<int32_t*>(pmalloc(bytes));
  if (!pd3dState.envTable) return 0;
  for (int i = 0; i < ENV_TEXTURE_SIDE; ++i)
    for (int j = 0; j < ENV_TEXTURE_SIDE; ++j)
      pd3dState.envTable[i * ENV_TEXTURE_SIDE + j] = EnvTableEntry(i, j, width, height);
  return 1;
}

void RebuildEnvTexture(uint32_t* frame) {
  // Texels that look outside the frame have table entry 0, so pixel 0 must be black before the
  // copy or they would take its colour.
  frame[0] = 0;
  uint32_t* texels = pd3dState.textures[pd3dState.envTexture].pixels;
  for (int k = 0; k < ENV_TABLE_SIZE; ++k) texels[k] = frame[pd3dState.envTable[k]];
}

int SetupShadowTexture() {
  const int32_t count = SHADOW_TEXTURE_SIDE * SHADOW_TEXTURE_SIDE;
  uint32_t* pixels = static_cast<uint32_t*>(pmalloc(count * 4));
  if (!pixels) return 0;
  for (int32_t k = 0; k < count; ++k) pixels[k] = 0;
  pd3dState.shadowTexture = AddPermanentSlot(pixels, SHADOW_TEXTURE_SIDE, SHADOW_TEXTURE_SIDE, "$shadow$");
  return pd3dState.shadowTexture >= 0;
}
