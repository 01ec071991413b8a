/*
 * Runs the step operation of each object whose kind has one, in table order.
 */
#include "pd3d/object_kinds.h"
#include "pd3d/pd3d.h"

void StepSet(pd3d_object* set, float time, bool tracksPlay) {
  const int32_t count = ObjectCount(*set);
  for (int32_t i = 0; i < count; ++i)
    if (const StepOp step = KindOps(set->objects[i].kind).step) step(*set, i, time, tracksPlay);
}
