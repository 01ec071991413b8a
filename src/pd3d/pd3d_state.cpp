/*
 * Owns the engine's one state record, puts it back to its starting values, and reads and writes
 * little-endian words in a set's header.
 */
#include "pd3d/pd3d_state.h"

#include <cstring>

#include "core/archive_format.h"
#include "pd3d/blob.h"

Pd3dState pd3dState;

static constexpr uint32_t RANDOM_SEED = 1;

void Pd3dStateReset() {
  // Zeroing must come before the assignments, which it would otherwise wipe.
  std::memset(&pd3dState, 0, sizeof pd3dState);
  pd3dState.viewMatrix = IdentityMatrix();
  pd3dState.savedMatrix = IdentityMatrix();
  pd3dState.randomState = RANDOM_SEED;
  pd3dState.bumpLight = {64, 64, 2, 1};
  BlobStateReset();
}

uint32_t HeaderWord(const pd3d_object& set, int offset) { return LoadLe32(set.header + offset); }

void SetHeaderWord(pd3d_object& set, int offset, uint32_t value) { StoreLe32(set.header + offset, value); }
