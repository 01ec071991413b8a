/*
 * Reads version 1 objects, each a bare mesh: kind, key count and link word are not in the file and
 * are set here to a model without tracks or parent. After ReadMeshBody has filled the faces, the
 * first face's name decides texture and flags for the whole mesh.
 */
#include <cstdio>
#include <cstring>

#include "pd3d/load_support.h"
#include "pd3d/p3d_format.h"
#include "pd3d/p3d_reader.h"
#include "pd3d/texture.h"

// Only face 0's name counts: an optional prefix byte selects the flags of
// every face, and all faces share its texture.
static void AssignVersion1Textures(Mesh& mesh) {
  if (mesh.faceCount == 0) return;
  char name[FACE_NAME_SIZE];
  std::memcpy(name, mesh.faces[0].textureName, FACE_NAME_SIZE);
  const unsigned char prefix = static_cast<unsigned char>(name[0]);
  uint32_t flags = 1;
  const bool prefixed = prefix == P3D_V1_PREFIX_FLAGS2 || prefix == P3D_V1_PREFIX_FLAGS4;
  if (prefixed) {
    flags = prefix == P3D_V1_PREFIX_FLAGS2 ? 2 : 4;
    // The two ranges overlap by all but one byte, which memcpy does not allow.
    std::memmove(name, name + 1, FACE_NAME_SIZE - 1);
  }
  const int32_t texture = FindOrLoadTexture(name);
  for (int32_t i = 0; i < mesh.faceCount; ++i) {
    Face& face = mesh.faces[i];
    if (prefixed) std::memcpy(face.textureName, name, FACE_NAME_SIZE);
    face.texture = texture;
    face.secondName[0] = 0;
    face.flags = flags;
    // One reference is counted per face, not per mesh.
    AddTextureRef(texture);
  }
}

int ReadVersion1Objects(pd3d_object& set, ByteCursor& in) {
  const int32_t count = ObjectCount(set);
  for (int32_t i = 0; i < count; ++i) {
    SceneObject& object = set.objects[i];
    object.kind = KIND_MODEL;
    object.keyCount = 0;
    object.linkWord = NO_PARENT_LINK;
    Mesh* mesh = static_cast<Mesh*>(AllocZeroed(1, sizeof(Mesh)));
    if (!mesh) return LoadFailure("- data is NULL!\n");
    object.data = mesh;
    // The peek works on a copy of the cursor, so ReadMeshBody still starts at the vertex count.
    // 30000 vertices pass and 30001 fail; a count that cannot be read is left for ReadMeshBody to
    // report.
    ByteCursor peek = in;
    int32_t vertexCount = 0;
    if (peek.I32(vertexCount) && vertexCount > P3D_V1_VERTEX_LIMIT) {
      SetObjectCount(set, 0);
      return LoadFailure("- too many vertexes! (over %i)\n", P3D_V1_VERTEX_LIMIT);
    }
    if (!ReadMeshBody(*mesh, in, 1)) return 0;
    AssignVersion1Textures(*mesh);
  }
  return 1;
}
