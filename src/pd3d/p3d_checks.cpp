/*
 * Vets the index fields of a set once its objects are read, so that later code can follow them
 * without leaving the object table. CheckObjectLinks walks the parent chain of each object first,
 * then tests the indices in the shadow kinds' data; the first problem goes to LoadFailure and ends
 * the check. The data pointers are cast by kind, so the readers must have filled the objects
 * before.
 */
#include "pd3d/load_support.h"
#include "pd3d/p3d_format.h"
#include "pd3d/p3d_reader.h"

static bool InRange(int32_t index, int32_t count) { return index >= 0 && index < count; }

static bool ParentsValid(const pd3d_object& set) {
  const int32_t count = ObjectCount(set);
  for (int32_t i = 0; i < count; ++i) {
    int32_t current = i;
    // A chain longer than the table has a cycle.
    for (int32_t steps = 0;; ++steps) {
      // The low half is the parent's index, and 0x4242 there ends the chain: 0x42420003 names
      // parent 3.
      const uint32_t parent = set.objects[current].linkWord & 0xFFFF;
      if (parent == P3D_LINK_TRACKS) break;
      // With 3 objects a sound chain ends by steps 2, so a parent still found at steps 3 means a
      // cycle.
      if (!InRange(static_cast<int32_t>(parent), count) || steps >= count) return false;
      current = static_cast<int32_t>(parent);
    }
  }
  return true;
}

static const char* CheckTargets(const pd3d_object& set, const SceneObject& object) {
  const int32_t count = ObjectCount(set);
  if (object.kind == KIND_SHADOW) {
    const ShadowData* shadow = static_cast<const ShadowData*>(object.data);
    if (!InRange(shadow->target, count)) return "- shadow target out of range!\n";
    if (shadow->mode < 0 || shadow->mode > 4) return "- shadow mode out of range!\n";
  } else if (object.kind == KIND_SHADOW_LINK) {
    const ShadowLinkData* link = static_cast<const ShadowLinkData*>(object.data);
    if (!InRange(link->target, count)) return "- shadow target out of range!\n";
    if (set.objects[link->target].kind != KIND_MODEL) return "- shadow link target is no model!\n";
    // The range test must come first, because the kind is read through the index.
    if (!InRange(link->link, count) || set.objects[link->link].kind != KIND_SHADOW)
      return "- shadow link names no shadow object!\n";
  } else if (object.kind == KIND_ZSHADOW && count > ZSHADOW_ENTRIES) {
    return "- too many objects for a zshadow!\n";
  }
  return nullptr;
}

int CheckObjectLinks(const pd3d_object& set) {
  if (!ParentsValid(set)) return LoadFailure("- parent link out of range or in a cycle!\n");
  const int32_t count = ObjectCount(set);
  for (int32_t i = 0; i < count; ++i)
    if (const char* message = CheckTargets(set, set.objects[i])) return LoadFailure("%s", message);
  return 1;
}
