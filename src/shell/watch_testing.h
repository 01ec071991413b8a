#pragma once
// Switches of --watch for tests only.

#include <cstdint>

struct WatchTestingHooks {
  const char* checkProgram = nullptr;           // in place of this program (a test binary is not velmora)
  void (*shown)(int32_t loads) = nullptr;       // each show reached its start; 1 after the first load
  void (*afterFrame)(int64_t steps) = nullptr;  // after each frame of the watched show
  void (*pumped)() = nullptr;                   // after each look at the window's messages and the saves
};
void WatchTestingSetHooks(const WatchTestingHooks& hooks);

// As if a save had passed its check: the show is built again where it stands.
void WatchTestingReload();
