// ZSHADOW: a shadow map rendered from a light's view, then the bit-20 models
// drawn darkened where the map holds something nearer to the light.

#include "pd3d/object_kinds.h"

// Not built yet. Will render every bit-20 model depth-only from the light's
// view (translation A, angles B, projection p x 128) into the 256 x 256 depth
// map and keep each vertex's light-space position and depth.
void BuildZShadow(pd3d_object&, int32_t) {}

// Not built yet. Will do as BuildZShadow with the light view and each model's
// object chain taken at the animation time.
void BuildZShadowAnimated(pd3d_object&, int32_t, const SetTime&) {}

// Not built yet. Will draw the bit-20 models of pass 2 through the shadow
// receiver driver with the depth map and "zs_mask.bmp".
void DrawZShadow(uint32_t*, pd3d_object&, int32_t) {}
