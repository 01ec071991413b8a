#pragma once
// The world-map commands (LoadBSP, ShowBSP, HideBSP, KillBSP, SetBSPLight) and the BSP
// element: one map at a time, shared by every universe.

#include <cstdint>

struct BspRegistry {
  int32_t loaded;
  char name[128];
};

// The BSP element record of a universe.
struct BspElement {
  int32_t shown;
};

extern BspRegistry bspRegistry;

void BspRegistryReset();
// Installs the command handlers, the LoadBSP check and the BSP element operations (start-up).
void RegisterBspCommands();
