#pragma once
// The camera-path commands (LoadPKF, StartPKF, StopPKF, FeedPKF, SpeedPKF,
// KillPKF) and the PKF element operations, with the registry of loaded paths.

#include <cstdint>

#include "pd3d/pkf.h"

constexpr int32_t PKF_REGISTRY_SLOTS = 5;
constexpr int32_t PKF_NAME_SIZE = 128;

struct PkfSlot {
  int32_t inUse;
  char name[PKF_NAME_SIZE];  // the file name
  PkfAnim path;
};

// The PKF element record of a universe: a universe plays at most one path.
struct PkfElement {
  int32_t playing;
  float time;
  float speed;       // time units per fixed step
  int32_t pkfIndex;  // registry slot
};

struct PkfRegistry {
  PkfSlot slots[PKF_REGISTRY_SLOTS];
  int32_t count;  // slots ever used
};

extern PkfRegistry pkfRegistry;

void PkfRegistryReset();
// Installs the command handlers, the LoadPKF check and the PKF element operations (start-up).
void RegisterPkfCommands();
// Slot of the path loaded under exactly this name, or -1.
int32_t FindPkfSlot(const char* name);
