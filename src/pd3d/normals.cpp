/*
 * Rebuilds mesh.normals by adding each face's cross product to its three corners and then scaling
 * the sums to unit length. It reads cameraVertices, so the mesh must be transformed for the
 * current view first.
 */
#include <cmath>

#include "pd3d/pipeline.h"

// Area-weighted vertex normals in camera space. A vertex no face uses keeps
// a zero normal instead of dividing by zero.
void ComputeVertexNormals(Mesh& mesh) {
  float* n = mesh.normals;
  const float* p = mesh.cameraVertices;
  for (int32_t i = 0; i < mesh.vertexCount * 3; ++i) n[i] = 0.0f;
  for (int32_t f = 0; f < mesh.faceCount; ++f) {
    const int32_t* index = mesh.faces[f].vertexIndex;
    const float* p0 = p + index[0] * 3;
    const float* p1 = p + index[1] * 3;
    const float* p2 = p + index[2] * 3;
    const float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    // The cross product is left unnormalised because its length is twice the face's area: legs of
    // 3 and 4 give 12, so larger faces weigh more.
    const float cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c) n[index[k] * 3 + c] += cross[c];
  }
  for (int32_t i = 0; i < mesh.vertexCount; ++i) {
    float* v = n + i * 3;
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0f) continue;
    for (int c = 0; c < 3; ++c) v[c] /= length;
  }
}
