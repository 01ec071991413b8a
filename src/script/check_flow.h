#pragma once
// The check's walk of the timeline: which names exist at each entry, on the
// paths the show can take to it (entry order, Goto, the jumps of registered
// SyncMidi markers), so that a name used before it exists or after it is gone
// is reported where the show would stop.
//
// The walk is a may-analysis: a fact (a loaded set, a universe, an effect on in
// a universe, ...) holds at an entry when it holds on some path to it. A need
// is reported only when its fact holds on no path, so nothing is guessed: a
// name that one path provides passes. Element insertions are counted as the
// fewest any path makes, so "Too many elements in universe!" is reported only
// where every pass of the script reaches it.
//
// What each command does to the facts is one row of the table in
// check_flow_rules.cpp: a new command or a new kind of check adds a row.

#include <cstdint>

#include "script/script_state.h"

enum FlowFactKind : int32_t {
  FACT_P3D,          // a = set name
  FACT_P3D_MANY,     // a = set name loaded more than once (one kill leaves one)
  FACT_SHOWN,        // a = universe, b = set name
  FACT_P3D_PLAYING,  // a = universe, b = set name whose shown element StartP3D started
  FACT_PKF,          // a = path name
  FACT_PKF_PLAYING,  // a = universe, b = path name
  FACT_BON,          // a = bone-set file
  FACT_BON_MANY,
  FACT_ANM,  // a = animation file
  FACT_ANM_MANY,
  FACT_ANM_PLAYING,  // a = universe, b = animation
  FACT_UNIVERSE,     // a = universe
  FACT_SELECTED,     // a = universe (FLOW_UNKNOWN: a killed or moved one)
  FACT_FX_OPEN,      // a = effect
  FACT_FX_ON,        // a = universe, b = effect
  FACT_BSP,
  FACT_BSP_SHOWN,  // a = universe
  FACT_SONG,       // a = song file
  FACT_BANK,       // a = bank file
  FACT_MUSIC_PLAYING,
  FACT_TEXTURE,      // a = texture name a loaded set holds
  FACT_ANY_TEXTURE,  // a set whose textures are unknown (unreadable) was loaded
  FACT_SYNC,         // a = label a registered marker jumps to
  FACT_KIND_COUNT,
};

constexpr int32_t FLOW_NONE = -1;     // no name
constexpr int32_t FLOW_UNKNOWN = -2;  // a universe the walk cannot name

// What FxOn of an effect names besides the effect itself, filled by the
// effect registry (argument indices count the effect name as 0; 0: none).
struct EffectNames {
  int32_t needsInit;         // FxOn needs FxInit first
  int32_t onArgs;            // the count FxOn takes, effect name included (0: any)
  int32_t universeArg;       // a universe FxOn looks up
  const char* universeText;  // the show's message ("%s" the name), or null
  int32_t drawnUniverseArg;  // a universe only its draw looks up
  int32_t textureArg;        // a texture of a loaded set
  const char* textureText;
  int32_t setArg;  // a loaded P3D set
  const char* setText;
};
// 1 and out filled when effect names an effect, else 0.
using EffectNamesLookup = int (*)(const char* effect, EffectNames* out);
void SetEffectNamesLookup(EffectNamesLookup lookup);

// One entry's step of the walk, as the rules see it.
struct TimelineWalk;
struct FlowState;
struct CommandArguments;
struct FlowStep {
  TimelineWalk* walk;
  FlowState* state;
  const CommandArguments* args;
  int32_t entry;
  int32_t reporting;  // 1: needs that fail are reported (the final pass)
  int32_t failed;     // a need failed: the show stops here, so nothing this step makes is certain
};

// The rules' vocabulary. Names are argument texts; the universe operations
// work on the selected universe.
void FlowAdd(FlowStep& step, int32_t kind, const char* a, const char* b = nullptr);
void FlowRemove(FlowStep& step, int32_t kind, const char* a, const char* b = nullptr);
// The need of a fact; when it holds on no path, reports text ("%s" the name)
// with where the name comes from (maker: the command that makes it).
// Returns 1 when the fact holds on some path.
int FlowNeed(FlowStep& step, int32_t kind, const char* name, const char* text, const char* maker);
// The refusal of a name that exists already: when the fact holds on every way
// here, reports text ("%s" the name) and what holds (held: "it exists").
void FlowRefuse(FlowStep& step, int32_t kind, const char* name, const char* text, const char* held);
// The same for (selected universe, name), b compared without regard to case.
void FlowRefuseInSelected(FlowStep& step, int32_t kind, const char* name, const char* text, const char* held);
// A need of a name some later command may still make before it is used
// (a universe an effect draws): reported only when nothing reached makes it.
void FlowNeedSomewhere(FlowStep& step, int32_t kind, const char* name, const char* text, const char* maker);
int FlowHolds(const FlowStep& step, int32_t kind, const char* name);
// 1 and the name when exactly one named fact of the kind holds.
int FlowOnly(const FlowStep& step, int32_t kind, const char** name);
// Removes every fact of the kind.
void FlowRemoveAll(FlowStep& step, int32_t kind);
// The same in the selected universe (b compared without regard to case, as
// elements are found). No need is reported while the selection is unknown.
void FlowNeedInSelected(FlowStep& step, int32_t kind, const char* name, const char* text, const char* maker);
int FlowHoldsInSelected(const FlowStep& step, int32_t kind, const char* name);
void FlowAddInSelected(FlowStep& step, int32_t kind, const char* name);
// Removes (selected, name), or every (selected, *) with a null name.
void FlowRemoveInSelected(FlowStep& step, int32_t kind, const char* name);
// Removes every (*, name) (a killed resource leaves every universe).
void FlowRemoveEverywhere(FlowStep& step, int32_t kind, const char* name);
void FlowSelect(FlowStep& step, const char* universe);
void FlowKillUniverse(FlowStep& step, const char* universe);
void FlowMoveUniverse(FlowStep& step, const char* destination, const char* source);
void FlowCreateUniverse(FlowStep& step, const char* universe);
// One element appended to the selected universe.
void FlowInsertElement(FlowStep& step);
// A load that may run twice under one name (kind, then kind + 1 is its _MANY).
void FlowLoadTwice(FlowStep& step, int32_t kind, const char* name);
void FlowKillOneOf(FlowStep& step, int32_t kind, const char* name);
// No fact of the kind is certain any more (a command may have removed some of them).
void FlowUncertain(FlowStep& step, int32_t kind);
// Reports a universe that holds an element on every way here, where it goes
// (KillUniverse, Terminate's removal of "global").
void FlowNeedEmpty(FlowStep& step, const char* universe);
// The effect lookup the registry plugged in (0 when none or unknown).
int FlowEffectNames(const char* effect, EffectNames* out);

// One row of the rule table: what a command does at its entry.
struct FlowRule {
  const char* command;
  void (*apply)(FlowStep& step);
};
const FlowRule* FindFlowRule(const char* command);
// Check-mode reading of a set's textures (FACT_TEXTURE), once per LoadP3D entry.
void FlowAddSetTextures(FlowStep& step, const char* file);

// Walks the loaded script (null when there is nothing to walk or no memory)
// and, per entry, reports the needs that fail there; then frees the walk.
TimelineWalk* WalkTimeline();
void ReportTimelineAt(TimelineWalk* walk, int32_t entry);
void FreeTimelineWalk(TimelineWalk* walk);
