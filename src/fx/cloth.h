#pragma once
// The tearing cloth: a 30 x 30 mass-spring net under gravity whose springs
// break where they are stretched too far, drawn as two in-memory sets over
// one vertex array (front, and back with every face turned the other way).
// A broken spring splits each front face along it onto three vertices of its
// own held by three new springs; a face torn a second time is removed.
//
// All tables have their full size from the start: nothing is allocated while
// the cloth moves.

#include <cstdint>

#include "pd3d/records.h"

constexpr int32_t CLOTH_SIDE = 30;  // vertices per row and per column
constexpr int32_t CLOTH_GRID_VERTICES = CLOTH_SIDE * CLOTH_SIDE;
constexpr int32_t CLOTH_MAX_VERTICES = 3600;
constexpr int32_t CLOTH_MAX_SPRINGS = 14400;
constexpr int32_t CLOTH_FACES = 2 * (CLOTH_SIDE - 1) * (CLOTH_SIDE - 1);  // per side
constexpr float CLOTH_STIFFNESS = 0.2f;
constexpr float CLOTH_DEFAULT_TEAR = 4.0f;

constexpr int32_t PIN_FREE = 0;
constexpr int32_t PIN_TORN_COPY = 1;  // a corner of a split face
constexpr int32_t PIN_FIXED = 2;      // its springs never break

struct ClothParticle {
  float velocity[3];
  float mass;
  int32_t pin;
};

struct ClothSpring {
  int32_t i, j;
  float rest;
  float stiffness;
  int32_t active;
};

struct ClothSettings {
  float p0[3], p1[3], p2[3];  // grid origin, end of the first row, end of the first column
  const char* texture;        // LoadTexture
  const char* map;            // LoadMapTexture, face kind 1 only
  int32_t faceKind;           // 0 .. 3
  int32_t pinOption;          // non-zero: pinned vertices go back to the grid every step
  float tearFactor;           // a spring breaks beyond rest length x this
};

// What went wrong in a step: the limits are the show's end.
enum ClothStepResult : int32_t {
  CLOTH_STEPPED = 0,
  CLOTH_TOO_MANY_VERTICES = 1,
  CLOTH_TOO_MANY_SPRINGS = 2,
};

struct ClothState {
  pd3d_object front;         // empty while there is no cloth; its vertex count is the count in use
  pd3d_object back;          // shares front's vertex arrays
  ClothParticle* particles;  // CLOTH_MAX_VERTICES
  ClothSpring* springs;      // CLOTH_MAX_SPRINGS
  int32_t springCount;
  int32_t* splitMarks;  // one per face slot
  float origin[3], e1[3], e2[3];
  float tearFactor = CLOTH_DEFAULT_TEAR;
  int32_t pinOption;
  int32_t faceKind;
  int32_t texture, secondTexture;  // the references the cloth holds
};

// Face flags of a face kind 0 .. 3, or 0 for any other kind.
uint32_t ClothFaceFlags(int32_t faceKind);

// Builds the cloth into state (which holds none). 1, or 0 when memory ran
// out or the face kind is unknown (then nothing is kept, no texture taken).
int BuildCloth(ClothState& state, const ClothSettings& settings);
// Releases the textures and frees every table; the state holds no cloth after.
void FreeCloth(ClothState& state);
inline bool ClothBuilt(const ClothState& state) { return state.front.objects != nullptr; }

// One fixed step: springs (tearing as they go), motion, pins.
ClothStepResult StepCloth(ClothState& state);
// Splits (or, when split before, removes) front face u with its back face.
ClothStepResult SplitClothFace(ClothState& state, int32_t u);

// The cloth of "dyntuch", null while it is off (its companions work on it).
ClothState* ActiveCloth();

// The ball of "dyntuchball".
struct ClothBall {
  pd3d_object set;
  int32_t loaded;
  float centre[3];
  float radius;
  float velocity[3];
};
const ClothBall& CurrentBall();

Mesh& ClothFront(ClothState& state);
Mesh& ClothBack(ClothState& state);
