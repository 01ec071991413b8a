#include "pd3d/pd3d_state.h"

#include <cstring>

Pd3dState pd3dState;

static constexpr uint32_t RANDOM_SEED = 1;

void Pd3dStateReset() {
  std::memset(&pd3dState, 0, sizeof pd3dState);
  pd3dState.viewMatrix = IdentityMatrix();
  pd3dState.savedMatrix = IdentityMatrix();
  pd3dState.randomState = RANDOM_SEED;
}

uint32_t HeaderWord(const pd3d_object& set, int offset) {
  const unsigned char* p = set.header + offset;
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void SetHeaderWord(pd3d_object& set, int offset, uint32_t value) {
  unsigned char* p = set.header + offset;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}
