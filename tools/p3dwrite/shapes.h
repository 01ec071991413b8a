#pragma once
// Built-in meshes in object space (x right, y up, z forward), with texture
// coordinates (u, v) in 0..1; triangles are wound for the engine, whose
// visible faces have (P1 - P0) x (P2 - P0) pointing away from the viewer.

#include <cstdint>
#include <vector>

struct ShapeMesh {
  std::vector<float> vertices;  // 3 per vertex
  struct Triangle {
    int32_t vertex[3];
    float u[3], v[3];
  };
  std::vector<Triangle> triangles;
};

ShapeMesh MakeCube(float size);
ShapeMesh MakeSphere(float radius, int segments, int rings);
ShapeMesh MakeTorus(float majorRadius, float minorRadius, int segments, int rings);
ShapeMesh MakeGrid(float width, float depth, int cellsX, int cellsZ);  // in the plane y = 0, facing up
// The grid stood upright (its z becomes y) in the plane at depth z, facing the viewer.
ShapeMesh MakeUprightGrid(float width, float height, int cellsX, int cellsY, float z);
