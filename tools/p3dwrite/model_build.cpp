/*
 * Appends triangles and whole meshes to a model's flat vertex and face lists, turning (u, v) into
 * texel positions on the way.
 */
#include "model_build.h"

void AddTexturedTriangle(P3dOutObject& model, const int32_t* vertex, const float* u, const float* v,
                         const FaceMaterial& material, int32_t vertexBase) {
  P3dOutFace f;
  for (int k = 0; k < 3; ++k) {
    f.vertex[k] = vertexBase + vertex[k];
    // With height 256, v = 0.25 gives row 0.75 x 256 = 192.
    f.row[k] = (1.0f - v[k]) * static_cast<float>(material.height);
    f.column[k] = u[k] * static_cast<float>(material.width);
  }
  f.texture = material.texture;
  f.second = material.second;
  f.flags = material.flags;
  model.faces.push_back(f);
}

void AddShape(P3dOutObject& model, const ShapeMesh& shape, const FaceMaterial& material,
              const float* offset) {
  // Taken before the vertices are appended: with 24 vertices already in the model, the shape's
  // index 0 becomes 24.
  const int32_t base = static_cast<int32_t>(model.vertices.size() / 3);
  for (size_t i = 0; i < shape.vertices.size(); ++i)
    model.vertices.push_back(shape.vertices[i] + (offset ? offset[i % 3] : 0.0f));
  for (const ShapeMesh::Triangle& t : shape.triangles)
    AddTexturedTriangle(model, t.vertex, t.u, t.v, material, base);
}
