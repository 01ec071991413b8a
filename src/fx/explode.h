#pragma once
// "explode": every MODEL object of a loaded set becomes a rigid piece that
// flies from the common centre, spins, falls and, while a world map is
// loaded, bounces on the plane y = 0. The effect rewrites the set's
// object-space vertices in its draw and puts them back at FxOff.

#include <cstdint>

// One MODEL object of the set.
struct ExplodePiece {
  int32_t objectIndex;  // in the set's object table
  float centre[3];      // mean of its vertices at FxOn
  float position[3];    // where the centre is now
  float velocity[3];    // per fixed step
  float angles[3];      // a, b, c
  float spin[3];        // added to the angles per fixed step
  float* saved;         // its vertices as they were at FxOn (vertex count x 3)
};

// The instance block.
struct ExplodeBlock {
  int32_t set;  // registry slot of the set
  float centre[3];
  int32_t pieceCount;
  ExplodePiece* pieces;
};

// (x, y, z) turned about Y by b, then about Z by c, then about X by a.
void ExplodeRotate(const float* v, const float* angles, float* out);
