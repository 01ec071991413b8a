#include "pd3d/random.h"

#include "pd3d/pd3d_state.h"

// A linear congruential generator with a 15-bit result, seeded the same on
// every run so that shows and captures repeat exactly.
int32_t NextRandom() {
  pd3dState.randomState = pd3dState.randomState * 214013u + 2531011u;
  return static_cast<int32_t>((pd3dState.randomState >> 16) & 0x7FFF);
}

int32_t RandomBelow(int32_t n) { return n > 0 ? NextRandom() % n : 0; }

float RandomFraction() { return static_cast<float>(NextRandom() % 10000) * 0.7f / 10000.0f; }
