// SUN: a point light that drives the world map's dynamic light and draws a
// lens flare when nothing nearer hides it.

#include "pd3d/object_kinds.h"

void TransformSun(pd3d_object& set, int32_t objectIndex) {
  SetSunWorldLight(*static_cast<SunData*>(set.objects[objectIndex].data));
}

// Not built yet. Will set the world map's dynamic light: type 1 with strength
// x 4 (mode 1) or type 2 with strength / 25 (mode 2), at the untransformed
// position.
void SetSunWorldLight(const SunData&) {}

// Not built yet. Will draw the lens flare of pass 4: the "lens.bmp" element
// scaled by distance at the sun's screen point, then the three rings and the
// glow along the line through the screen centre, each added with saturation;
// nothing when the z-buffer holds something nearer at the sun's pixel.
void DrawSunFlare(uint32_t*, pd3d_object&, int32_t) {}
