/*
 * Builds the triangles of a square vertex grid and moves such a grid as a wave. Both functions
 * number vertex (r, c) as r n + c, which lets a WavePoint drive the vertex of the same index. The
 * wave's whole state stays in the caller's field between steps.
 */
#include "fx/surface_set.h"

#include <cstring>

namespace {

constexpr float WAVE_STEP = 0.02f;
constexpr float WAVE_DAMPING = 0.997f;

}  // namespace

void SetGridFaces(Mesh& mesh, int32_t n, const GridLook& look) {
  Face* face = mesh.faces;
  for (int32_t r = 0; r + 1 < n; ++r)
    for (int32_t c = 0; c + 1 < n; ++c) {
      // With n = 10, r = 1, c = 2, w is 12: triangles (12, 13, 22) and (22, 13, 23), sharing the
      // edge 13-22.
      const int32_t w = c + r * n;
      const float c0 = look.sa * static_cast<float>(c), c1 = look.sa * static_cast<float>(c + 1);
      const float r0 = look.sb * static_cast<float>(r), r1 = look.sb * static_cast<float>(r + 1);
      const int32_t vertices[2][3] = {{w, w + 1, w + n}, {w + n, w + 1, w + n + 1}};
      const float rows[2][3] = {{c0, c1, c0}, {c0, c1, c1}};
      const float columns[2][3] = {{r0, r0, r1}, {r1, r0, r1}};
      // The face pointer runs on across cells, so the mesh needs GridFaceCount(n) faces.
      for (int k = 0; k < 2; ++k, ++face) {
        std::memset(face, 0, sizeof *face);
        for (int v = 0; v < 3; ++v) {
          face->vertexIndex[v] = vertices[k][v];
          face->row[v] = rows[k][v];
          face->column[v] = columns[k][v];
        }
        std::strcpy(face->textureName, "standard");
        std::strcpy(face->secondName, "standard");
        face->texture = look.texture;
        face->secondTexture = look.secondTexture;
        face->flags = look.flags;
      }
    }
}

void WaveStep(WavePoint* field, int32_t n, bool holdBorder, const WaveDisplacement& out) {
  for (int32_t r = 0; r < n; ++r)
    for (int32_t c = 0; c < n; ++c) {
      WavePoint& a = field[r * n + c];
      if (c + 1 < n) {
        WavePoint& b = field[r * n + c + 1];
        const float d = b.height - a.height;
        // Looking only right and down meets each neighbour pair once. Heights stay fixed during
        // this pass, so the visiting order favours no direction.
        a.velocity += d;
        b.velocity -= d;
      }
      if (r + 1 < n) {
        WavePoint& b = field[(r + 1) * n + c];
        const float d = b.height - a.height;
        a.velocity += d;
        b.velocity -= d;
      }
    }
  if (holdBorder)
    for (int32_t r = 0; r < n; ++r)
      for (int32_t c = 0; c < n; ++c)
        if (r == 0 || c == 0 || r == n - 1 || c == n - 1) field[r * n + c].height = 0.0f;
  for (int32_t i = 0; i < n * n; ++i) {
    WavePoint& p = field[i];
    // Written before the height moves: height 6 with velocity -24 shows base + 6, then becomes
    // 5.52 with velocity -23.928.
    out.vertices[3 * i + out.axis] = p.height + out.base;
    p.height += p.velocity * WAVE_STEP;
    p.velocity *= WAVE_DAMPING;
  }
}
