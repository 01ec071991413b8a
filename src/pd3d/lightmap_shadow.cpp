// SHADOW and SHADOW LINK: light maps looked up in the second texture of the
// model they light. A SHADOW carries its light; a SHADOW LINK reuses the
// light of another SHADOW for a second model.

#include "pd3d/matrix.h"
#include "pd3d/object_kinds.h"

void TransformShadow(pd3d_object& set, int32_t objectIndex) {
  ShadowData& shadow = *static_cast<ShadowData*>(set.objects[objectIndex].data);
  TransformPoint(shadow.cameraPosition, shadow.position);
}

// A link follows its light: the loader made sure the link names a SHADOW.
void PrepareShadowLink(pd3d_object& set, int32_t objectIndex) {
  ShadowLinkData& link = *static_cast<ShadowLinkData*>(set.objects[objectIndex].data);
  const float* followed = static_cast<const ShadowData*>(set.objects[link.link].data)->position;
  for (int c = 0; c < 3; ++c) link.position[c] = followed[c];
}

void DrawShadowLightMap(uint32_t* frame, pd3d_object& set, int32_t objectIndex) {
  const ShadowData& shadow = *static_cast<const ShadowData*>(set.objects[objectIndex].data);
  DrawLightMap(frame, set, objectIndex, shadow.target, shadow.position);
}

void DrawShadowLinkLightMap(uint32_t* frame, pd3d_object& set, int32_t objectIndex) {
  const ShadowLinkData& link = *static_cast<const ShadowLinkData*>(set.objects[objectIndex].data);
  DrawLightMap(frame, set, link.link, link.target, link.position);
}

// Not built yet. Will draw the target model's faces through the two-texture
// driver with second pairs from the light position by the light's mode (or
// from two lights when another SHADOW targets this one), so the second
// texture acts as the light map.
void DrawLightMap(uint32_t*, pd3d_object&, int32_t, int32_t, const float*) {}
