#pragma once
// What each object kind does at the fixed points of a set's life: after the
// loader read it, at the P3D element step, in TransformSet's two sweeps, in
// the hierarchical draw of a set whose key tracks play, and in each pass of
// DrawSet. One row per kind, indexed by the kind number; a null operation
// does nothing. A kind's work lives in its own file and reaches the frame
// pipeline only through its row (see docs/pd3d.md).

#include <cstdint>

#include "pd3d/animation.h"
#include "pd3d/bump.h"
#include "pd3d/lightmap_shadow.h"
#include "pd3d/model_passes.h"
#include "pd3d/particles.h"
#include "pd3d/pipeline.h"
#include "pd3d/records.h"
#include "pd3d/sun.h"
#include "pd3d/zshadow.h"

// Sets of more objects are drawn at rest by the hierarchical draw (the P3D
// element step refuses them).
constexpr int32_t ANIMATED_SET_MAX_OBJECTS = 100;

// Where the hierarchical draw stands: the animation time, the universe's
// camera (x, y, z, a, b, c) and, by object index, the positions its sweeps
// moved, for restoreAnimated to put back.
struct SetTime {
  float time;
  const float* camera;
  float (*saved)[3];
};

using SetUpOp = int (*)(pd3d_object& set, int32_t objectIndex);  // 1, or 0 to fail the load
using StepOp = void (*)(pd3d_object& set, int32_t objectIndex, float time, bool tracksPlay);
using ObjectOp = void (*)(pd3d_object& set, int32_t objectIndex);
using AnimatedOp = void (*)(pd3d_object& set, int32_t objectIndex, const SetTime& at);
using DrawOp = void (*)(uint32_t* frame, pd3d_object& set, int32_t objectIndex);

struct ObjectKindOps {
  int32_t kind = -1;             // the row's own index, checked below
  SetUpOp setUp = nullptr;       // the loader, once the kind's record is read
  StepOp step = nullptr;         // the P3D element step; tracksPlay when the element has key tracks
  ObjectOp prepare = nullptr;    // TransformSet, first sweep: what the set's other objects depend on
  ObjectOp transform = nullptr;  // TransformSet, second sweep: into camera space for this frame
  // The hierarchical draw: the first sweep before anything moves, the second
  // with the view matrix at camera and object chain (null: transform), then,
  // after its DrawSet, putting back what the sweeps moved.
  AnimatedOp prepareAnimated = nullptr;
  AnimatedOp transformAnimated = nullptr;
  AnimatedOp restoreAnimated = nullptr;
  // DrawSet's passes, in their order.
  DrawOp drawBase = nullptr;         // 1: models, light maps, bump maps
  DrawOp drawZShadows = nullptr;     // 2
  DrawOp drawParticles = nullptr;    // 3
  DrawOp drawFlares = nullptr;       // 4: lens flares
  DrawOp drawSprites = nullptr;      // 5: one sprite per vertex
  DrawOp drawOverlays = nullptr;     // 6: late 50 % blends and saturating adds
  DrawOp drawReflections = nullptr;  // 7: faces showing the frame through "$env$"
};

inline constexpr ObjectKindOps OBJECT_KINDS[] = {
    {.kind = KIND_MODEL,
     .transform = TransformModel,
     .drawBase = DrawModel,
     .drawSprites = DrawModelSprites,
     .drawOverlays = DrawModelOverlays,
     .drawReflections = DrawModelReflection},
    {.kind = KIND_LIGHT},  // the loader refuses it
    {.kind = KIND_SUN,
     .transform = TransformSun,
     .transformAnimated = TransformSunAnimated,
     .restoreAnimated = RestoreSunAnimated,
     .drawFlares = DrawSunFlare},
    {.kind = KIND_PARTICLE,
     .setUp = SetUpParticles,
     .step = StepParticleObject,
     .drawParticles = DrawParticleObject},
    {.kind = KIND_SHADOW,
     .transform = TransformShadow,
     .transformAnimated = TransformShadowAnimated,
     .restoreAnimated = RestoreShadowAnimated,
     .drawBase = DrawShadowLightMap},
    {.kind = KIND_SHADOW_LINK,
     .prepare = PrepareShadowLink,
     .transformAnimated = TransformShadowLinkAnimated,
     .drawBase = DrawShadowLinkLightMap},
    {.kind = KIND_BUMP, .setUp = SetUpBump, .drawBase = DrawBumpObject},
    {.kind = KIND_ZSHADOW,
     .prepare = BuildZShadow,
     .prepareAnimated = PrepareZShadowAnimated,
     .restoreAnimated = RestoreZShadowAnimated,
     .drawZShadows = DrawZShadow},
    {.kind = KIND_BLOB},  // never produced
};
static_assert(sizeof OBJECT_KINDS / sizeof OBJECT_KINDS[0] == KIND_BLOB + 1);

constexpr bool RowsInKindOrder() {
  for (int32_t k = 0; k <= KIND_BLOB; ++k)
    if (OBJECT_KINDS[k].kind != k) return false;
  return true;
}
static_assert(RowsInKindOrder());

// The row of a kind; a kind outside the table gets the empty row.
inline const ObjectKindOps& KindOps(int32_t kind) {
  static constexpr ObjectKindOps NOTHING{};
  return kind >= 0 && kind <= KIND_BLOB ? OBJECT_KINDS[kind] : NOTHING;
}

// DrawSet's passes as fields of a row, in drawing order.
inline constexpr DrawOp ObjectKindOps::*DRAW_PASSES[] = {
    &ObjectKindOps::drawBase,       &ObjectKindOps::drawZShadows, &ObjectKindOps::drawParticles,
    &ObjectKindOps::drawFlares,     &ObjectKindOps::drawSprites,  &ObjectKindOps::drawOverlays,
    &ObjectKindOps::drawReflections};
static_assert(sizeof DRAW_PASSES / sizeof DRAW_PASSES[0] == 7);
