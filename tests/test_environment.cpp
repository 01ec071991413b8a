// Linked into every test program: tests never need a display or a sound card.
// Values already set by the caller win, so a person can still run a suite on a real display.
#include <cstdlib>

namespace {
const bool headlessDrivers = [] {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();
}  // namespace
