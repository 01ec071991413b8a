#include "pd3d/object_kinds.h"
#include "pd3d/pd3d.h"

// Each pass runs over the object table in order; every kind draws through
// its own row.
void DrawSet(uint32_t* frame, pd3d_object* set) {
  const int32_t count = ObjectCount(*set);
  for (DrawOp ObjectKindOps::*pass : DRAW_PASSES)
    for (int32_t i = 0; i < count; ++i)
      if (const DrawOp draw = KindOps(set->objects[i].kind).*pass) draw(frame, *set, i);
}
