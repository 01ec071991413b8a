#pragma once
// The world map's dynamic light as the 3D engine sees it: a SUN with light
// mode 1 or 2 arms it in TransformSet. The world-map module sits above the 3D
// engine and fills the hook at start-up; with the hook empty (no world-map
// module) a SUN lights nothing.

#include <cstdint>

struct WorldLightHook {
  void (*setLight1)(float radius, float x, float y, float z) = nullptr;  // shadowed point light
  void (*setLight2)(float factor, float x, float y, float z) = nullptr;  // light without shadows
};

extern WorldLightHook worldLightHook;

// Light mode 1: type 1 with radius strength x 4; mode 2: type 2 with factor
// strength / 25 (integer division); any other mode: nothing. position in
// engine coordinates.
void SetWorldLight(uint32_t mode, uint32_t strength, const float* position);
