/*
 * Reads one mesh: two counts, the vertices, then the faces in the layout of the given version.
 * ReadMeshBody checks the counts against the bytes left, allocates the arrays, fills them and last
 * refuses faces that point outside the vertex array.
 */
#include "pd3d/load_support.h"
#include "pd3d/p3d_format.h"
#include "pd3d/p3d_reader.h"

static bool ReadFace(Face& face, ByteCursor& in, int version) {
  for (int32_t& index : face.vertexIndex)
    if (!in.I32(index)) return false;
  if (!in.Floats(face.row, 3) || !in.Floats(face.column, 3)) return false;
  if (version == 1) return in.Name(face.textureName, P3D_V1_NAME_SIZE);
  return in.Name(face.textureName, P3D_V2_NAME_SIZE) && in.Name(face.secondName, P3D_V2_NAME_SIZE) &&
         in.U32(face.flags);
}

static bool IndicesInMesh(const Mesh& mesh) {
  for (int32_t f = 0; f < mesh.faceCount; ++f)
    for (int32_t index : mesh.faces[f].vertexIndex)
      if (index < 0 || index >= mesh.vertexCount) return false;
  return true;
}

static bool AllocateMeshArrays(Mesh& mesh) {
  const int32_t v = mesh.vertexCount, f = mesh.faceCount;
  mesh.vertices = static_cast<float*>(AllocZeroed(v, 12));
  mesh.cameraVertices = static_cast<float*>(AllocZeroed(v, 12));
  mesh.normals = static_cast<float*>(AllocZeroed(v, 12));
  mesh.faces = static_cast<Face*>(AllocZeroed(f, sizeof(Face)));
  // A null array is a failure only when its count is above 0, so an empty mesh passes.
  return (v == 0 || (mesh.vertices && mesh.cameraVertices && mesh.normals)) && (f == 0 || mesh.faces);
}

int ReadMeshBody(Mesh& mesh, ByteCursor& in, int version) {
  int32_t v = 0, f = 0;
  if (!in.I32(v) || !in.I32(f)) return LoadFailure("- unexpected end of file!\n");
  const int32_t faceSize = version == 1 ? P3D_V1_FACE_SIZE : P3D_V2_FACE_SIZE;
  // The sum is taken in 64 bits so that large counts cannot wrap. In version 1, 8 vertices and 12
  // faces need 8 * 12 + 12 * 46 = 648 bytes.
  if (v < 0 || f < 0 ||
      !in.Has(static_cast<int64_t>(v) * P3D_VERTEX_SIZE + static_cast<int64_t>(f) * faceSize))
    return LoadFailure("- count out of range!\n");
  mesh.vertexCount = v;
  mesh.faceCount = f;
  if (!AllocateMeshArrays(mesh)) return LoadFailure(version == 1 ? "- out of mem!\n" : "- mem-probs!\n");
  // The results of these reads can be ignored: the size check above covers every byte, and v * 3
  // fits because v * 12 did.
  in.Floats(mesh.vertices, v * 3);
  for (int32_t i = 0; i < f; ++i) ReadFace(mesh.faces[i], in, version);
  if (!IndicesInMesh(mesh)) return LoadFailure("- vertex index out of range!\n");
  return 1;
}
