#pragma once
// The bone commands (LoadBon, KillBon, LoadAnm, KillAnm, StartAnm, StopAnm,
// FeedAnm) and the ANM element operations, with the registries of bone sets
// and bone animations.

#include <cstdint>

#include "pd3d/bones.h"
#include "script/script_state.h"

constexpr int32_t BON_REGISTRY_SLOTS = 100;
constexpr int32_t ANM_REGISTRY_SLOTS = 20;
constexpr double ANM_SPEED_FACTOR = 0.3;  // bone animations: 0.3 time units per step at speed 1

struct BonSlot {
  int32_t inUse;
  char name[SCRIPT_NAME_SIZE];  // the file name
  BoneSet* bones;
};

struct AnmSlot {
  int32_t inUse;
  char name[SCRIPT_NAME_SIZE];  // the file name
  int32_t bonIndex;             // the bone set's slot; -1 once that set is killed
  BoneAnim* anim;
};

// The ANM element record of a universe.
struct AnmElement {
  float speed;  // time units per fixed step
  float time;
  int32_t playing;
  int32_t anmIndex;  // registry slot
};

struct BoneRegistry {
  BonSlot bon[BON_REGISTRY_SLOTS];
  int32_t bonCount;  // slots ever used
  AnmSlot anm[ANM_REGISTRY_SLOTS];
  int32_t anmCount;  // slots ever used
};

extern BoneRegistry boneRegistry;

void BoneRegistryReset();
// Installs the command handlers, the check-mode tests of LoadBon and LoadAnm
// and the ANM element operations (start-up).
void RegisterBonCommands();
// KillP3D: removes the ANM elements of every animation of the bone sets that
// deform set, in every universe, and leaves those bone sets unbound.
void UnbindBoneSetsOf(const pd3d_object* set);
// Check mode: LoadBon and LoadAnm read their files against the set and bone
// set the script loaded before them (bon_checks.cpp).
void RegisterBonChecks();
