// Surface extents and coordinates, the visible sets, and face drawing: unlit
// maps, faces without light data, '+' textures and faces of many edges.

#include <cmath>

#include "bsp/surface.h"
#include "core/byte_order.h"
#include "draw_fixture.h"

namespace {

class DrawTest : public DrawFixture {
 protected:
  // Where a surfedge starts, in file coordinates.
  static const float* FileVertex(int32_t surfedge) {
    const BspWorld& w = bspWorld;
    const int32_t e = w.surfedges[surfedge];
    return w.vertices[e > 0 ? w.edges[e].v[0] : w.edges[-e].v[1]].p;
  }

  // Any cached surface and its key, or -1.
  static int32_t CachedKey() {
    for (int32_t k = 0; k < bspWorld.faces.count * 4; ++k)
      if (bspWorld.tex_cache[k].pixels) return k;
    return -1;
  }

  // The first texel of the surface of key, as the brightmap gives it at level.
  static uint32_t FirstTexel(int32_t key, int32_t level) {
    const BspWorld& w = bspWorld;
    const int32_t face = key / 4, m = key % 4;
    const TexPos& t = w.tex_pos[w.texinfo[w.faces[face].texinfo].miptex];
    const TexAlign& a = w.tex_align[key];
    const int32_t tw = t.width >> m, th = t.height >> m;
    const int32_t row = ((a.minsT % th) + th) % th, column = ((a.minsS % tw) + tw) % tw;
    return w.brightmap[level * 256 + t.mip[m][row * tw + column]];
  }
};

TEST_F(DrawTest, SurfaceCoordinatesMapBackToTheVertices) {
  ASSERT_EQ(Load(Bytes("LQ_greenwood.bsp")), BSP_LOADED);
  const BspWorld& w = bspWorld;
  for (int32_t f = 0; f < w.faces.count; ++f) {
    const BspFace& face = w.faces[f];
    const BspTexInfo& info = w.texinfo[face.texinfo];
    for (int32_t m = 0; m < 4; ++m) {
      const TexAlign& a = w.tex_align[f * 4 + m];
      const int32_t grid = 16 >> m;
      ASSERT_EQ(a.minsS % grid, 0);
      ASSERT_EQ(a.maxsT % grid, 0);
      const float* pair = w.surfaceCoords + 2 * w.uvindex[f * 4 + m];
      for (int32_t j = 0; j < face.numedges; ++j) {
        const float* v = FileVertex(face.firstedge + face.numedges - 1 - j);  // reverse surfedge order
        const float scale = 1.0f / static_cast<float>(1 << m);
        const float s =
            (v[0] * info.vecs[0][0] + v[1] * info.vecs[0][1] + v[2] * info.vecs[0][2] + info.vecs[0][3]) *
            scale;
        const float t =
            (v[0] * info.vecs[1][0] + v[1] * info.vecs[1][1] + v[2] * info.vecs[1][2] + info.vecs[1][3]) *
            scale;
        const float rowT = pair[2 * j], columnS = pair[2 * j + 1];
        ASSERT_NEAR(rowT, t - static_cast<float>(a.minsT), 0.02f) << "face " << f << " mip " << m;
        ASSERT_NEAR(columnS, s - static_cast<float>(a.minsS), 0.02f) << "face " << f << " mip " << m;
        ASSERT_GE(columnS, -0.02f);
        ASSERT_LE(columnS, static_cast<float>(a.maxsS - a.minsS) + 0.02f);
        // The inverse mapping gives the vertex back (engine coordinates).
        for (int k = 0; k < 3; ++k) {
          const float back = a.origin[k] + columnS * a.sDir[k] + rowT * a.tDir[k];
          ASSERT_NEAR(back, v[k == 0 ? 0 : k == 1 ? 2 : 1], 0.05f) << "face " << f << " axis " << k;
        }
      }
    }
  }
}

TEST_F(DrawTest, VisibleSets) {
  ASSERT_EQ(Load(Bytes("LQ_greenwood.bsp")), BSP_LOADED);
  BspWorld& w = bspWorld;
  const auto visibleCount = [&] {
    int n = 0;
    for (int32_t l = 0; l < w.leaves.count; ++l) n += w.visible[l];
    return n;
  };
  int32_t rowLeaf = -1, allLeaf = -1;
  for (int32_t l = 1; l < w.leaves.count; ++l) (w.leaves[l].visofs < 0 ? allLeaf : rowLeaf) = l;
  ASSERT_GT(rowLeaf, 0);
  ASSERT_GT(allLeaf, 0);
  MarkVisible(rowLeaf);
  const int row = visibleCount();
  EXPECT_GT(row, 0);
  EXPECT_LT(row, w.leaves.count - 1);
  EXPECT_EQ(w.visible[0], 0);
  MarkVisible(allLeaf);  // no row of its own: sees every leaf
  EXPECT_EQ(visibleCount(), w.leaves.count);
  // A row at the lump's last byte stops there: at most its 8 leaves.
  w.leaves[rowLeaf].visofs = w.visBytes - 1;
  MarkVisible(rowLeaf);
  EXPECT_LE(visibleCount(), 8);
  EXPECT_TRUE(seen.empty()) << seen.front();
  MarkVisible(w.leaves.count);
  EXPECT_TRUE(Reported("Out of model!"));

  // An eye in solid space (outside the map) sees every leaf.
  seen.clear();
  StartFrame(160, 120);
  const float outside[3] = {100000.0f, 0.0f, 0.0f};
  Draw(outside, 0.0f);
  EXPECT_EQ(visibleCount(), w.leaves.count);
  EXPECT_TRUE(seen.empty()) << seen.front();
}

TEST_F(DrawTest, UnlitMapDrawsPaletteColoursAndUnlitFacesTheirStyleLevel) {
  std::vector<unsigned char> map = Bytes("q1_cube.bsp");
  float eye[3] = {}, yaw = 0.0f;
  ASSERT_TRUE(PlayerStart(map, eye, &yaw));
  for (const bool lit : {false, true}) {
    SCOPED_TRACE(lit ? "a lit map" : "no lighting lump");
    // With a lighting lump, the cube's faces (lightofs -1) keep their style byte 255.
    ASSERT_EQ(Load(lit ? WithLump(map, LUMP_LIGHTING, {7, 7, 7, 7}) : map), BSP_LOADED);
    StartFrame(320, 240);
    Draw(eye, yaw + 1.5707963f, GOLDEN_PITCH);
    ASSERT_EQ(bspWorld.facesDrawn, 1);
    EXPECT_EQ(bspWorld.surfacesBuilt, 1);
    const int32_t key = CachedKey();
    ASSERT_GE(key, 0);
    EXPECT_EQ(bspWorld.tex_cache[key].pixels[0], FirstTexel(key, lit ? 255 : 195));
    // Drawn again, the surface comes from the cache.
    Draw(eye, yaw + 1.5707963f, GOLDEN_PITCH);
    EXPECT_EQ(bspWorld.facesDrawn, 1);
    EXPECT_EQ(bspWorld.surfacesBuilt, 0);
    EXPECT_EQ(FreeBsp(), 1);
  }
  EXPECT_TRUE(seen.empty()) << seen.front();
}

TEST_F(DrawTest, PlusTexturesAreNeverDrawn) {
  std::vector<unsigned char> map = Bytes("q1_cube.bsp");
  float eye[3] = {}, yaw = 0.0f;
  ASSERT_TRUE(PlayerStart(map, eye, &yaw));
  const int32_t lump = LumpOffset(map, LUMP_TEXTURES);
  map[static_cast<size_t>(lump + static_cast<int32_t>(LoadLe32(map.data() + lump + 8)))] =
      '+';  // every face's texture
  ASSERT_EQ(Load(map), BSP_LOADED);
  StartFrame(320, 240);
  Draw(eye, yaw + 1.5707963f, GOLDEN_PITCH);
  EXPECT_EQ(bspWorld.facesDrawn, 0);
  EXPECT_EQ(CachedKey(), -1);
  for (uint32_t p : frame) ASSERT_EQ(p, 0x00FF00FFu);
}

TEST_F(DrawTest, FaceOfManyEdgesIsDrawnAsAFan) {
  ASSERT_EQ(Load(Bytes("q1_cube.bsp")), BSP_LOADED);
  BspWorld& w = bspWorld;
  // Face 5 (the top, z = 112) becomes a 60-gon of radius 20 about (56, -192):
  // more vertices than the rasterizer takes in one polygon.
  constexpr int32_t n = 60;
  auto* vertices = static_cast<BspVertex*>(pmalloc(n * sizeof(BspVertex)));
  auto* edges = static_cast<BspEdge*>(pmalloc(n * sizeof(BspEdge)));
  auto* surfedges = static_cast<int32_t*>(pmalloc(n * 4));
  auto* rotated = static_cast<float*>(pmalloc(n * 12));
  auto* stamps = static_cast<int32_t*>(pmalloc(n * 4));
  for (int32_t i = 0; i < n; ++i) {
    const float a = -6.2831853f * static_cast<float>(i) / n;  // clockwise seen from above, as Quake's faces
    vertices[i] = BspVertex{{56.0f + 20.0f * std::cos(a), -192.0f + 20.0f * std::sin(a), 112.0f}};
    edges[i] = BspEdge{{static_cast<uint16_t>(i), static_cast<uint16_t>((i + 1) % n)}};
    surfedges[i] = i;
    stamps[i] = -1;
  }
  surfedges[0] = -(n - 1);  // 0 is no positive surfedge: edge n - 1 backwards starts at vertex 0
  w.vertices = {vertices, n};
  w.edges = {edges, n};
  w.surfedges = {surfedges, n};
  w.rotated_vtx = rotated;
  w.vtx_is_rotated = stamps;
  w.faces[5].firstedge = 0;
  w.faces[5].numedges = n;
  for (int32_t f = 0; f < w.faces.count; ++f)
    if (f != 5) w.faces[f].numedges = 0;  // the others would read the replaced tables
  for (int32_t m = 0; m < 4; ++m) CalcTexAlign(5, m);
  pfree(w.surfaceCoords);
  ASSERT_EQ(CalcSurfaceCoords(), 1);

  StartFrame(320, 240);
  const float eye[3] = {56.0f, 212.0f, -192.0f};  // 100 above the centre, looking straight down
  Draw(eye, 0.0f, 1.5707963f);
  ASSERT_TRUE(seen.empty()) << seen.front();
  EXPECT_EQ(w.facesDrawn, 1);
  // Radius 20 at distance 100 is 32 pixels: the middle and the rim are drawn, the outside is not.
  const auto at = [this](int x, int y) { return frame[static_cast<size_t>(y * 320 + x)]; };
  EXPECT_NE(at(160, 120), 0x00FF00FFu);
  for (const auto& p : {std::pair{160 + 30, 120}, {160 - 30, 120}, {160, 120 + 30}, {160, 120 - 30}})
    EXPECT_NE(at(p.first, p.second), 0x00FF00FFu) << p.first << "," << p.second;
  for (const auto& p : {std::pair{160 + 35, 120}, {160 - 35, 120}, {160, 120 + 35}, {160, 120 - 35}})
    EXPECT_EQ(at(p.first, p.second), 0x00FF00FFu) << p.first << "," << p.second;
}

}  // namespace
