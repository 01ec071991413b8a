#pragma once
// Adding triangles with (u, v) texture coordinates to a MODEL object: the
// coordinates become texels of the face's texture, row = (1 - v) x height,
// column = u x width.

#include <cstdint>
#include <string>

#include "lib/p3d_writer.h"
#include "shapes.h"

struct FaceMaterial {
  std::string texture, second;
  uint32_t flags = 0;
  int32_t width = 0, height = 0;  // size of the texture, for the texel conversion
};

// The material of a square texture of size x size texels.
inline FaceMaterial SquareMaterial(const char* texture, int32_t size, uint32_t flags = 0,
                                   const char* second = "") {
  FaceMaterial m;
  m.texture = texture;
  m.second = second;
  m.flags = flags;
  m.width = m.height = size;
  return m;
}

void AddTexturedTriangle(P3dOutObject& model, const int32_t* vertex, const float* u, const float* v,
                         const FaceMaterial& material, int32_t vertexBase);
// Appends the shape's vertices moved by offset, and its triangles.
void AddShape(P3dOutObject& model, const ShapeMesh& shape, const FaceMaterial& material,
              const float* offset = nullptr);
