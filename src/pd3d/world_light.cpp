/*
 * Forwards a light request through the hook entry the mode picks: strength 60 becomes radius 240
 * or factor 2, and a null entry drops it.
 */
#include "pd3d/world_light.h"

WorldLightHook worldLightHook;

void SetWorldLight(uint32_t mode, uint32_t strength, const float* position) {
  if (mode == 1 && worldLightHook.setLight1)
    worldLightHook.setLight1(static_cast<float>(strength * 4), position[0], position[1], position[2]);
  else if (mode == 2 && worldLightHook.setLight2)
    worldLightHook.setLight2(static_cast<float>(strength / 25), position[0], position[1], position[2]);
}
