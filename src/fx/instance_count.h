#pragma once
// Effects whose per-type state lives while any of their instances is on:
// FxOn counts up, FxOff counts down through LastInstanceOff.

#include <cstdint>

// Counts one instance off. True when it was the last one (or none was
// counted): the count is 0 and the caller frees the shared state.
inline bool LastInstanceOff(int32_t& instances) {
  if (instances > 0 && --instances > 0) return false;
  instances = 0;
  return true;
}
