// The MODEL row's operations besides DrawModel: the vertex transform and the
// late passes (sprites, overlays, screen reflection).

#include "pd3d/model_passes.h"

#include "pd3d/fixed_buffers.h"
#include "pd3d/matrix.h"
#include "pd3d/object_kinds.h"
#include "pd3d/pd3d_state.h"

void TransformModel(pd3d_object& set, int32_t objectIndex) {
  Mesh& mesh = MeshOf(set.objects[objectIndex]);
  for (int32_t i = 0; i < mesh.vertexCount; ++i)
    TransformPoint(mesh.cameraVertices + i * 3, mesh.vertices + i * 3);
}

void DrawModelSprites(uint32_t* frame, pd3d_object& set, int32_t objectIndex) {
  if (ObjectFlags(set.objects[objectIndex]) & FACE_SPRITES) DrawVertexSprites(frame, set, objectIndex);
}

// Faces of one overlay kind (bit 3 or bit 18) that are not face pairs.
static void DrawOverlayFaces(uint32_t* frame, Mesh& mesh, uint32_t bit) {
  if ((mesh.faces[0].flags & bit) == 0 || (mesh.faces[0].flags & FACE_MIRROR)) return;
  for (int32_t j = 0; j < mesh.faceCount; ++j) {
    const Face& face = mesh.faces[j];
    if ((face.flags & bit) && !(face.flags & FACE_MIRROR))
      DrawTexturedFace(frame, mesh, face.texture, j, face.flags);
  }
}

// 50 % blends first, then saturating adds.
void DrawModelOverlays(uint32_t* frame, pd3d_object& set, int32_t objectIndex) {
  Mesh& mesh = MeshOf(set.objects[objectIndex]);
  if (mesh.faceCount == 0) return;
  DrawOverlayFaces(frame, mesh, FACE_HALF);
  DrawOverlayFaces(frame, mesh, FACE_ADD);
}

// Objects that show the frame drawn so far through "$env$".
void DrawModelReflection(uint32_t* frame, pd3d_object& set, int32_t objectIndex) {
  SceneObject& object = set.objects[objectIndex];
  if (!(ObjectFlags(object) & FACE_REFLECTIVE)) return;
  RebuildEnvTexture(frame);
  Mesh& mesh = MeshOf(object);
  for (int32_t j = 0; j < mesh.faceCount; ++j)
    DrawTexturedFace(frame, mesh, pd3dState.envTexture, j, mesh.faces[j].flags);
}
