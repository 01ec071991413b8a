// Bit-4 faces: shadows cast from the set's SUN into the face's texture by the
// faces with bit 5, then the face itself.

#include "pd3d/pipeline.h"

// Not built yet: no caster darkens the texture. Will halve, once per frame,
// the texels of a backup copy of the texture under each caster's shadow on the
// face's plane, draw the face, and copy the touched rectangle back.
void DrawShadowedFace(uint32_t* frame, pd3d_object& set, int32_t objectIndex, int32_t faceIndex) {
  Mesh& mesh = MeshOf(set.objects[objectIndex]);
  DrawTexturedFace(frame, mesh, mesh.faces[faceIndex].texture, faceIndex, mesh.faces[faceIndex].flags);
}
