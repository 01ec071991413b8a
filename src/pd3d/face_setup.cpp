/*
 * Gathers what drawing a face takes: flags, a texture with 32-bit texels, corner positions in
 * camera space and texture pairs. Each pair holds the row coordinate first, then the column.
 */
#include "pd3d/pd3d_state.h"
#include "pd3d/pipeline.h"

// Face 0 answers for the whole object; null data or a mesh without faces gives 0.
uint32_t ObjectFlags(const SceneObject& object) {
  const Mesh* mesh = static_cast<const Mesh*>(object.data);
  return mesh && mesh->faceCount > 0 ? mesh->faces[0].flags : 0;
}

// A map of bytes named as a colour texture would be read four times past its
// end, so it is drawn as the standard texture too.
const TextureSlot& DrawableTexture(int32_t index) {
  const TextureSlot& slot = pd3dState.textures[index];
  // Slot 0 may differ in size, so callers must take width and height from the returned slot.
  return slot.pixels && slot.texelBytes == 4 ? slot : pd3dState.textures[0];
}

void FaceCameraVertices(const Mesh& mesh, const Face& face, float* camera) {
  for (int k = 0; k < 3; ++k) {
    const float* v = mesh.cameraVertices + face.vertexIndex[k] * 3;
    camera[k * 3] = v[0];
    camera[k * 3 + 1] = v[1];
    camera[k * 3 + 2] = v[2];
  }
}

void NormalPairs(const Mesh& mesh, const Face& face, int rowAxis, int columnAxis, int32_t rowSize,
                 int32_t columnSize, float* pairs) {
  const float rowHalf = static_cast<float>(rowSize / 2), columnHalf = static_cast<float>(columnSize / 2);
  for (int k = 0; k < 3; ++k) {
    const float* n = mesh.normals + face.vertexIndex[k] * 3;
    // Maps a normal component from -1..1 onto the texture: with rowSize 256, 0 gives 128 and 1
    // gives 256, one past the last row.
    pairs[k * 2] = (1.0f + n[rowAxis]) * rowHalf;
    pairs[k * 2 + 1] = (1.0f + n[columnAxis]) * columnHalf;
  }
}

void FacePairs(const Mesh& mesh, const Face& face, uint32_t flags, int rowAxis, int columnAxis,
               int32_t rowSize, int32_t columnSize, float* pairs) {
  if (flags & FACE_ENVMAP) {
    NormalPairs(mesh, face, rowAxis, columnAxis, rowSize, columnSize, pairs);
    return;
  }
  for (int k = 0; k < 3; ++k) {
    pairs[k * 2] = face.row[k];
    pairs[k * 2 + 1] = face.column[k];
  }
}
