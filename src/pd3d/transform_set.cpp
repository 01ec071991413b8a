#include "pd3d/object_kinds.h"
#include "pd3d/pd3d.h"

// Objects a set's other objects depend on come first (z-shadow maps, the
// positions that shadow links follow), then every object goes to camera space.
void TransformSet(pd3d_object* set) {
  const int32_t count = ObjectCount(*set);
  for (int32_t i = 0; i < count; ++i)
    if (const ObjectOp prepare = KindOps(set->objects[i].kind).prepare) prepare(*set, i);
  for (int32_t i = 0; i < count; ++i)
    if (const ObjectOp transform = KindOps(set->objects[i].kind).transform) transform(*set, i);
}
