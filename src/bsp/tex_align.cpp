// Surface extents and coordinates of every face at every mip level.

#include <cmath>

#include "bsp/bsp_loader.h"
#include "core/engine_exception.h"
#include "core/stackheap.h"

namespace {

// The vertex a surfedge starts at: a positive entry is the edge's first vertex,
// any other the second vertex of edge -entry.
const BspVertex& SurfedgeVertex(const BspWorld& w, int32_t surfedge) {
  const int32_t e = w.surfedges[surfedge];
  return w.vertices[e > 0 ? w.edges[e].v[0] : w.edges[-e].v[1]];
}

// File (x, y, z) to engine (x, z, y).
void ToEngine(float* out, double x, double y, double z) {
  out[0] = static_cast<float>(x);
  out[1] = static_cast<float>(z);
  out[2] = static_cast<float>(y);
}

// The file axis a plane type drops when a point is solved inside the plane.
int DroppedAxis(const BspPlane& p) {
  if (p.type >= 0 && p.type <= 5) return p.type % 3;
  const float ax = std::fabs(p.normal[0]), ay = std::fabs(p.normal[1]), az = std::fabs(p.normal[2]);
  return ax >= ay && ax >= az ? 0 : ay >= az ? 1 : 2;
}

// A surface extent as an integer. Wild texture axes give values no real map
// has; they are held within +-2^28, so that sizes computed from them cannot
// overflow (such a face then ends in the surface builder's size report).
int32_t OnGrid(float v) {
  constexpr float LIMIT = 268435456.0f;
  if (!(v > -LIMIT)) return -static_cast<int32_t>(LIMIT);
  if (!(v < LIMIT)) return static_cast<int32_t>(LIMIT);
  return static_cast<int32_t>(v);
}

}  // namespace

void CalcTexAlign(int32_t face, int32_t mip) {
  BspWorld& w = bspWorld;
  BspFace& f = w.faces[face];
  const BspPlane& plane = w.planes[f.planenum < w.planes.count ? f.planenum : 0];
  if (f.texinfo >= w.texinfo.count || f.texinfo >= 32768) f.texinfo = 0;
  const BspTexInfo& info = w.texinfo[f.texinfo];
  const float scale = 1.0f / static_cast<float>(1 << mip);
  float axis[2][4];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 4; ++j) axis[i][j] = info.vecs[i][j] * scale;

  float mins[2] = {100000.0f, 100000.0f}, maxs[2] = {-100000.0f, -100000.0f};
  for (int32_t i = 0; i < f.numedges; ++i) {
    const int32_t index = f.firstedge + i;
    if (index < 0 || index >= w.surfedges.count) {
      EngineExceptionf("surfedge out of range in CalcTexAlign! (=%i+%i). face %i/%i", f.firstedge, i, face,
                       w.faces.count);
      return;
    }
    const float* v = SurfedgeVertex(w, index).p;
    for (int k = 0; k < 2; ++k) {
      const float st = v[0] * axis[k][0] + v[1] * axis[k][1] + v[2] * axis[k][2] + axis[k][3];
      if (st < mins[k]) mins[k] = st;
      if (st > maxs[k]) maxs[k] = st;
    }
  }
  const float grid = static_cast<float>(16 >> mip);
  TexAlign& a = w.tex_align[face * BSP_MIPS + mip];
  a.minsS = OnGrid(std::floor(mins[0] / grid) * grid);
  a.minsT = OnGrid(std::floor(mins[1] / grid) * grid);
  a.maxsS = OnGrid(std::ceil(maxs[0] / grid) * grid);
  a.maxsT = OnGrid(std::ceil(maxs[1] / grid) * grid);

  // Rows s axis, t axis, normal; P = M^-1 (s - s offset, t - t offset, dist).
  const double m[3][3] = {{axis[0][0], axis[0][1], axis[0][2]},
                          {axis[1][0], axis[1][1], axis[1][2]},
                          {plane.normal[0], plane.normal[1], plane.normal[2]}};
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (det == 0.0) {  // texture axes in the plane of the face: no mapping back
    a = TexAlign{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, a.maxsS, a.maxsT, a.minsS, a.minsT};
    return;
  }
  double inv[3][3];
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col) {
      const int r1 = (col + 1) % 3, r2 = (col + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      inv[r][col] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
    }
  const double rhs[3] = {a.minsS - axis[0][3], a.minsT - axis[1][3], plane.dist};
  double origin[3];
  for (int r = 0; r < 3; ++r) origin[r] = inv[r][0] * rhs[0] + inv[r][1] * rhs[1] + inv[r][2] * rhs[2];
  ToEngine(a.sDir, inv[0][0], inv[1][0], inv[2][0]);
  ToEngine(a.tDir, inv[0][1], inv[1][1], inv[2][1]);
  ToEngine(a.origin, origin[0], origin[1], origin[2]);
}

int CalcSurfaceCoords() {
  BspWorld& w = bspWorld;
  int64_t vertices = 0;
  for (int32_t f = 0; f < w.faces.count; ++f) vertices += w.faces[f].numedges;
  const int64_t pairs = vertices * BSP_MIPS;
  if (pairs * 8 > STACK_HEAP_SIZE) return 0;
  w.surfaceCoords = static_cast<float*>(pmalloc(static_cast<int32_t>(pairs > 0 ? pairs * 8 : 8)));
  if (!w.surfaceCoords) return 0;
  w.surfaceCoordCount = static_cast<int32_t>(pairs);
  int32_t next = 0;
  for (int32_t f = 0; f < w.faces.count; ++f) {
    const BspFace& face = w.faces[f];
    const int drop = DroppedAxis(w.planes[face.planenum]);
    const int u = drop == 0 ? 1 : 0, v = drop == 2 ? 1 : 2;  // the two file axes kept
    for (int32_t m = 0; m < BSP_MIPS; ++m) {
      const TexAlign& a = w.tex_align[f * BSP_MIPS + m];
      w.uvindex[f * BSP_MIPS + m] = next;
      // Engine order (x, z, y) back to file order.
      const double sd[3] = {a.sDir[0], a.sDir[2], a.sDir[1]};
      const double td[3] = {a.tDir[0], a.tDir[2], a.tDir[1]};
      const double o[3] = {a.origin[0], a.origin[2], a.origin[1]};
      const double det = sd[u] * td[v] - sd[v] * td[u];
      for (int32_t i = face.numedges - 1; i >= 0; --i) {
        const float* p = SurfedgeVertex(w, face.firstedge + i).p;
        const double du = p[u] - o[u], dv = p[v] - o[v];
        const double s = det != 0.0 ? (du * td[v] - dv * td[u]) / det : 0.0;
        const double t = det != 0.0 ? (sd[u] * dv - sd[v] * du) / det : 0.0;
        w.surfaceCoords[2 * next] = static_cast<float>(t);
        w.surfaceCoords[2 * next + 1] = static_cast<float>(s);
        ++next;
      }
    }
  }
  return 1;
}
