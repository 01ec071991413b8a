// Surfaces at the cache's limits: a block of (h + 2) rows read by the world
// filler at coordinates far outside the face (a block at the very end of a
// cache of its own, so that a memory checker sees any read past it), and
// faces whose surface is too large for the cache at the mip their distance
// chooses.

#include <memory>
#include <set>

#include "bsp/surface.h"
#include "draw_fixture.h"
#include "lib/bsp_writer.h"
#include "raster/drivers.h"

namespace {

class SurfaceSizeTest : public DrawFixture {
 protected:
  // A map of one floor face at file z = 0, from (0, 0) to (sx, sy), textured
  // one texel per unit: surface extents of sx and sy texels at mip 0.
  static std::vector<unsigned char> FloorMap(float sx, float sy) {
    BspFileData map;
    map.planes = {BspPlane{{0, 0, 1}, 0, 2}};
    BspMipTexture floor{"floor", 16, 16, {}};
    for (int32_t m = 0; m < BSP_MIPS; ++m)
      for (int32_t i = 0; i < (16 >> m) * (16 >> m); ++i)
        floor.mips[m].push_back(static_cast<unsigned char>(i));
    map.textures = {floor};
    map.vertices = {BspVertex{{0, 0, 0}}, BspVertex{{0, sy, 0}}, BspVertex{{sx, sy, 0}},
                    BspVertex{{sx, 0, 0}}};
    map.nodes = {BspNode{0, {-2, -1}, {0, 0, -8}, {4096, 4096, 8}, 0, 1}};
    map.texinfo = {BspTexInfo{{{1, 0, 0, 0}, {0, 1, 0, 0}}, 0, 0}};
    map.faces = {BspFace{0, 0, 0, 4, 0, {0, 0, 0, 0}, -1}};
    map.leaves = {BspLeaf{-2, -1, {}, {}, 0, 0, {}}, BspLeaf{-1, -1, {0, 0, 0}, {4096, 4096, 8}, 0, 1, {}}};
    map.marksurfaces = {0};
    map.edges = {BspEdge{{0, 0}}, BspEdge{{0, 1}}, BspEdge{{1, 2}}, BspEdge{{2, 3}}, BspEdge{{3, 0}}};
    map.surfedges = {1, 2, 3, 4};
    map.models = {BspModel{{0, 0, -8}, {sx, sy, 8}, {}, {0, 0, 0, 0}, 1, 0, 1}};
    return BuildBsp(map);
  }
};

// The face's surface of w x h texels at mip 0 is built at the first mip whose
// block fits into the cache: a face of 960 x 1072 texels at mip 0 (a block of
// 4.4 MB, where H + 1 rows would take 8.4 MB), one of 2704 x 2960 (48.5 MB at
// mip 0, 12.1 MB at mip 1) at mip 2.
TEST_F(SurfaceSizeTest, LargeFacesAreDrawnAtTheFirstMipWhoseBlockFits) {
  const struct {
    float sx, sy;
    int32_t mip;
  } cases[] = {{944, 1056, 0}, {2688, 2944, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.sx)) + " x " + std::to_string(static_cast<int>(c.sy)));
    ASSERT_EQ(Load(FloorMap(c.sx, c.sy)), BSP_LOADED);
    StartFrame(320, 240);
    const float eye[3] = {c.sx / 2, 100.0f, c.sy / 2};  // 100 above the middle, looking straight down: mip 0
    Draw(eye, 0.0f, 1.5707963f);
    ASSERT_TRUE(seen.empty()) << seen.front();
    EXPECT_EQ(bspWorld.facesDrawn, 1);
    EXPECT_EQ(bspWorld.surfacesBuilt, 1);
    for (int32_t m = 0; m < BSP_MIPS; ++m)
      EXPECT_EQ(bspWorld.tex_cache[m].pixels != nullptr, m == c.mip) << m;
    const TexCache& record = bspWorld.tex_cache[c.mip];
    EXPECT_EQ(record.h, (static_cast<int32_t>(c.sy) + 16) >> c.mip);
    for (uint32_t p : frame) ASSERT_NE(p, 0x00FF00FFu);
    EXPECT_EQ(FreeBsp(), 1);
  }
}

// A surface block at the end of a cache that ends where its allocation does,
// drawn over the whole frame with surface coordinates reaching several
// surface sizes past every edge and at a slant: every pixel shows a texel of
// the block (rows past the face read its guard rows), and under
// AddressSanitizer no read leaves the allocation.
TEST_F(SurfaceSizeTest, WorldFillerReadsNoRowOutsideTheBlock) {
  std::vector<uint32_t> colours(256 * 256);
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000u | static_cast<uint32_t>(i);
  bspWorld.brightmap = colours.data();
  std::vector<uint8_t> texture(16 * 16);
  for (size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<uint8_t>(i);
  StartFrame(320, 240);
  // Heights below, at and one under a power of two, and one past it.
  for (const int32_t h : {20, 31, 32, 33}) {
    SCOPED_TRACE("h = " + std::to_string(h));
    const int32_t w = 24, W = 32;
    const int32_t length = static_cast<int32_t>(SurfaceBlockBytes(w, h));
    ASSERT_EQ(length, (h + 2) * W * 4);
    const int32_t size = length + 4;  // the free block at offset 0 keeps one texel
    const std::unique_ptr<unsigned char[]> area(new unsigned char[static_cast<size_t>(size)]);
    CacheSetUp(bspWorld.cache, area.get(), size);
    TexCache record{};
    ASSERT_EQ(RenderTexture(SurfaceSource{w, h, texture.data(), 16, 16, 0, nullptr, 0, 0, 7}, record), 1);
    ASSERT_EQ(reinterpret_cast<unsigned char*>(record.pixels + (h + 1) * W), area.get() + size);
    const std::set<uint32_t> block(record.pixels - W, record.pixels + (h + 1) * W);
    const float x = 170.0f, y = 130.0f, z = 100.0f;  // a little past the frame's edges
    const float camera[12] = {-x, y, z, -x, -y, z, x, -y, z, x, y, z};
    const float H = static_cast<float>(h), S = static_cast<float>(W);
    const float spans[][8] = {
        {-3 * H, -2 * S, -3 * H, 3 * S, 4 * H, 3 * S, 4 * H, -2 * S},          // several sizes out
        {-0.5f, -0.5f, H + 0.5f, -0.5f, H + 0.5f, S + 0.5f, -0.5f, S + 0.5f},  // a half texel outside
        {-40 * H, 0, 0, 40 * S, 40 * H, 0, 0, -40 * S},                        // turned, far out
    };
    for (const auto& pairs : spans) {
      std::fill(frame.begin(), frame.end(), 0x00FF00FFu);
      std::fill(depth.begin(), depth.end(), 0);
      WorldFace face;
      ASSERT_EQ(WorldFaceSetup(4, camera, pairs, &face), 1);
      WorldFaceFill(face, frame.data(), TextureRef{record.pixels, record.W, record.H, record.h});
      for (uint32_t p : frame) ASSERT_TRUE(block.count(p)) << std::hex << p;
    }
  }
  EXPECT_TRUE(seen.empty()) << seen.front();
  bspWorld.cache = SurfaceCache{};
  bspWorld.brightmap = nullptr;
}

}  // namespace
