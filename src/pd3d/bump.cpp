// BUMP: an embossed light on a model's first texture, from the height map in
// the model's second texture.

#include "pd3d/object_kinds.h"

// The loader checked that the target is a model with faces; face 0 names the
// height map.
int SetUpBump(pd3d_object& set, int32_t objectIndex) {
  BumpData& bump = *static_cast<BumpData*>(set.objects[objectIndex].data);
  const Mesh& mesh = MeshOf(set.objects[bump.target]);
  return PrepareBump(set, bump, mesh.faces[0].secondTexture);
}

void DrawBumpObject(uint32_t* frame, pd3d_object& set, int32_t objectIndex) {
  DrawBump(frame, set, *static_cast<BumpData*>(set.objects[objectIndex].data));
}

// Not built yet: the bump map gets no buffers. Will build the offsets table,
// the normal and gradient maps from the height map and the two "$3dbmp$"
// texture slots (emboss image and lit copy) the model is drawn with.
int PrepareBump(pd3d_object&, BumpData&, int32_t) { return 1; }

// Not built yet. Will move the bump light, relight the emboss image into the
// lit copy and draw the target model with it.
void DrawBump(uint32_t*, pd3d_object&, BumpData&) {}
