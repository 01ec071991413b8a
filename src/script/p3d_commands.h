#pragma once
// The object-set commands (LoadP3D, KillP3D, ShowP3D, HideP3D) and the P3D
// element operations, with the registry of loaded sets.

#include <cstdint>

#include "pd3d/records.h"
#include "script/script_state.h"

constexpr int32_t P3D_REGISTRY_SLOTS = 100;

struct P3dSlot {
  int32_t inUse;
  char name[SCRIPT_NAME_SIZE];  // the file name
  pd3d_object set;
};

// The P3D element record of a universe.
struct P3dElement {
  float speed;  // time units per fixed step
  float time;
  float endTime;  // 0: no key animation
  int32_t playing;
  int32_t objectIndex;  // registry slot
};

struct P3dRegistry {
  P3dSlot slots[P3D_REGISTRY_SLOTS];
  int32_t count;  // slots ever used
};

extern P3dRegistry p3dRegistry;

void P3dRegistryReset();
// Installs the command handlers and the P3D element operations (start-up).
void RegisterP3dCommands();
// Slot of the first set loaded under exactly this name, or -1.
int32_t FindP3dSlot(const char* name);
