#include "shapes.h"

#include <cmath>
#include <vector>

namespace {

constexpr float PI = 3.14159265358979f;

int32_t AddVertex(ShapeMesh& m, float x, float y, float z) {
  m.vertices.insert(m.vertices.end(), {x, y, z});
  return static_cast<int32_t>(m.vertices.size() / 3 - 1);
}

// a, b, c counter-clockwise seen from outside; stored reversed for the engine.
// A triangle with a repeated vertex (at a pole) has no area and is left out.
void AddTriangle(ShapeMesh& m, int32_t a, int32_t b, int32_t c, const float (&uv)[3][2]) {
  if (a == b || b == c || a == c) return;
  ShapeMesh::Triangle t;
  const int32_t order[3] = {c, b, a};
  for (int k = 0; k < 3; ++k) {
    t.vertex[k] = order[k];
    t.u[k] = uv[2 - k][0];
    t.v[k] = uv[2 - k][1];
  }
  m.triangles.push_back(t);
}

// Quad a b c d counter-clockwise from outside, with its texture corners.
void AddQuad(ShapeMesh& m, int32_t a, int32_t b, int32_t c, int32_t d, float u0, float v0, float u1,
             float v1) {
  AddTriangle(m, a, b, c, {{u0, v0}, {u1, v0}, {u1, v1}});
  AddTriangle(m, a, c, d, {{u0, v0}, {u1, v1}, {u0, v1}});
}

// How a parametric surface closes: every surface here closes around s; a
// torus also around r, a sphere has a pole at each end of r.
enum class Closure { Poles, Both };

// A surface position(s, r) for s, r in 0..1 on a grid of segments x rings
// quads. Points that coincide share one vertex (the seams, the poles), so the
// vertex normals the engine computes are smooth there too; texture
// coordinates are per face and still run to 1 at a seam.
template <typename Position>
ShapeMesh ParametricSurface(int segments, int rings, Closure closure, Position position) {
  ShapeMesh m;
  std::vector<int32_t> index(static_cast<size_t>((segments + 1) * (rings + 1)), -1);
  const auto at = [&](int s, int r) {
    int cs = s % segments, cr = r;
    if (closure == Closure::Both) cr = r % rings;
    if (closure == Closure::Poles && (r == 0 || r == rings)) cs = 0;
    int32_t& slot = index[static_cast<size_t>(cr * (segments + 1) + cs)];
    if (slot < 0) {
      float p[3];
      position(static_cast<float>(cs) / segments, static_cast<float>(cr) / rings, p);
      slot = AddVertex(m, p[0], p[1], p[2]);
    }
    return slot;
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const float u0 = static_cast<float>(s) / segments, u1 = static_cast<float>(s + 1) / segments;
      const float v0 = static_cast<float>(r) / rings, v1 = static_cast<float>(r + 1) / rings;
      // The corners are made in this order (last corner first) on every compiler: the order in
      // which arguments are evaluated is unspecified, and it numbers the vertices of the file.
      const int32_t d = at(s, r + 1), c = at(s + 1, r + 1), b = at(s + 1, r), a = at(s, r);
      AddQuad(m, a, b, c, d, u0, v0, u1, v1);
    }
  return m;
}

}  // namespace

ShapeMesh MakeCube(float size) {
  ShapeMesh m;
  const float h = size * 0.5f;
  // Each side: its outward axis and two in-plane axes giving a counter-clockwise order.
  struct Side {
    float n[3], a[3], b[3];
  };
  const Side sides[6] = {
      {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
  };
  for (const Side& s : sides) {
    int32_t corner[4];
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k) {
      float p[3];
      for (int c = 0; c < 3; ++c) p[c] = h * (s.n[c] + signs[k][0] * s.a[c] + signs[k][1] * s.b[c]);
      corner[k] = AddVertex(m, p[0], p[1], p[2]);
    }
    AddQuad(m, corner[0], corner[1], corner[2], corner[3], 0.0f, 0.0f, 1.0f, 1.0f);
  }
  return m;
}

ShapeMesh MakeSphere(float radius, int segments, int rings) {
  return ParametricSurface(segments, rings, Closure::Poles, [radius](float s, float r, float* p) {
    const float theta = s * 2.0f * PI, phi = (0.5f - r) * PI;
    p[0] = radius * std::cos(phi) * std::cos(theta);
    p[1] = radius * std::sin(phi);
    p[2] = radius * std::cos(phi) * std::sin(theta);
  });
}

ShapeMesh MakeTorus(float majorRadius, float minorRadius, int segments, int rings) {
  return ParametricSurface(segments, rings, Closure::Both,
                           [majorRadius, minorRadius](float s, float r, float* p) {
                             const float theta = s * 2.0f * PI, phi = -r * 2.0f * PI;
                             const float ring = majorRadius + minorRadius * std::cos(phi);
                             p[0] = ring * std::cos(theta);
                             p[1] = minorRadius * std::sin(phi);
                             p[2] = ring * std::sin(theta);
                           });
}

ShapeMesh MakeGrid(float width, float depth, int cellsX, int cellsZ) {
  ShapeMesh m;
  for (int z = 0; z <= cellsZ; ++z)
    for (int x = 0; x <= cellsX; ++x)
      AddVertex(m, (static_cast<float>(x) / cellsX - 0.5f) * width, 0.0f,
                (static_cast<float>(z) / cellsZ - 0.5f) * depth);
  const auto at = [cellsX](int x, int z) { return z * (cellsX + 1) + x; };
  for (int z = 0; z < cellsZ; ++z)
    for (int x = 0; x < cellsX; ++x) {
      const float u0 = static_cast<float>(x) / cellsX, u1 = static_cast<float>(x + 1) / cellsX;
      const float v0 = static_cast<float>(z) / cellsZ, v1 = static_cast<float>(z + 1) / cellsZ;
      // Seen from above (+y), counter-clockwise runs x, then -z.
      AddQuad(m, at(x, z + 1), at(x + 1, z + 1), at(x + 1, z), at(x, z), u0, v1, u1, v0);
    }
  return m;
}

ShapeMesh MakeUprightGrid(float width, float height, int cellsX, int cellsY, float z) {
  ShapeMesh m = MakeGrid(width, height, cellsX, cellsY);
  for (size_t i = 0; i < m.vertices.size(); i += 3) {
    m.vertices[i + 1] = m.vertices[i + 2];
    m.vertices[i + 2] = z;
  }
  return m;
}
