// The surface cache (insertion at the rover, eviction, the descriptor limit,
// DelTex), surfaces (padding, wrap, light blocks) and the mip choice.

#include <memory>

#include "bsp/surface.h"
#include "bsp_fixture.h"

namespace {

class CacheTest : public BspFixture {
 protected:
  std::unique_ptr<SurfaceCache> cache = std::make_unique<SurfaceCache>();
  TexCache records[8] = {};
  std::vector<uint8_t> texture;

  // A world with the colour table, the cache and eight tex_cache records.
  void StartWorld() {
    ASSERT_EQ(BuildBrightmap("palette.lmp"), 1);
    ASSERT_EQ(CacheInit(bspWorld.cache, SURFACE_CACHE_SIZE), 1);
    bspWorld.tex_cache = records;
  }

  // A texture whose texel (x, y) is (x + 7 * y) & 0xFF.
  void MakeTexture(int32_t w, int32_t h) {
    texture.resize(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        texture[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(x + 7 * y);
  }

  uint32_t Colour(int32_t level, uint8_t texel) const { return bspWorld.brightmap[level * 256 + texel]; }
};

TEST_F(CacheTest, MipChoiceAndPowerOfTwoSizes) {
  const struct {
    float z;
    int32_t mip;
  } mips[] = {{5.0f, 0},   {100.0f, 0}, {127.9f, 0}, {128.0f, 1}, {319.9f, 1},
              {320.0f, 2}, {400.0f, 2}, {719.9f, 2}, {720.0f, 3}, {1e9f, 3}};
  for (const auto& c : mips) EXPECT_EQ(ChooseMip(c.z), c.mip) << c.z;
  const int32_t sizes[][2] = {{2, 2}, {3, 4}, {16, 16}, {17, 32}, {48, 64}, {4096, 4096}};
  for (const auto& s : sizes) EXPECT_EQ(Pow2Size(s[0]), s[1]) << s[0];
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(Pow2Size(4097), 0);
  EXPECT_TRUE(Reported("Too big texture: 4097"));
  EXPECT_EQ(Pow2Size(1), 0);
  EXPECT_TRUE(Reported("Too little texture!"));
}

TEST_F(CacheTest, SurfaceRowsArePaddedAndWrapped) {
  StartWorld();
  MakeTexture(48, 32);  // a side that is a multiple of 16 but no power of two
  // w = 48 (an s extent of 32 at mip 0) gives W = 64; h = 20 gives H = 32.
  const SurfaceSource src{48, 20, texture.data(), 48, 32, 0, nullptr, -5, -3, 195};
  ASSERT_EQ(RenderTexture(src, records[0]), 1);
  ASSERT_TRUE(seen.empty()) << seen.front();
  const TexCache& r = records[0];
  ASSERT_EQ(r.W, 64);
  ASSERT_EQ(r.H, 32);
  for (int32_t y = 0; y < 20; ++y) {
    const uint32_t* row = r.pixels + y * 64;
    for (int32_t x = 0; x < 48; ++x) {
      // Negative s0 and t0 wrap by the non-negative remainder.
      const uint8_t texel = texture[static_cast<size_t>(((y - 3 + 32) % 32) * 48 + (x - 5 + 48) % 48)];
      ASSERT_EQ(row[x], Colour(195, texel)) << x << "," << y;
    }
    for (int32_t x = 48; x < 64; ++x) ASSERT_EQ(row[x], row[0]) << x << "," << y;
  }
  ASSERT_EQ(r.h, 20);
  for (int32_t x = 0; x < 64; ++x) {
    EXPECT_EQ(r.pixels[x - 64], r.pixels[x]);                 // the row above repeats the first
    EXPECT_EQ(r.pixels[20 * 64 + x], r.pixels[19 * 64 + x]);  // the row below the last
  }
  // The block holds those 22 rows, not H + 1.
  EXPECT_EQ(bspWorld.cache.descriptors[r.descriptor].length, 22 * 64 * 4);
}

TEST_F(CacheTest, LightBlocksInterpolateAndStayInsideTheFace) {
  StartWorld();
  MakeTexture(16, 16);
  // 32 x 32 at mip 0: 2 x 2 blocks over 2 x 2 samples. The right samples of a
  // row's last block are the next row's first; reads past the last row take it.
  const uint8_t light[4] = {0, 64, 128, 192};
  const SurfaceSource src{32, 32, texture.data(), 16, 16, 0, light, 0, 0, 255};
  ASSERT_EQ(RenderTexture(src, records[0]), 1);
  const uint32_t* p = records[0].pixels;
  const auto texel = [&](int32_t x, int32_t y) {
    return texture[static_cast<size_t>((y % 16) * 16 + x % 16)];
  };
  const struct {
    int32_t x, y, level;
  } cases[] = {
      {0, 0, 0},     {8, 0, 32},   {0, 8, 64}, {15, 15, 180},  // tl 0, tr 64, bl 128, br 192: 8y + 4x
      {16, 15, 184},                                           // tl 64, bl 192
      {31, 15, 131},                                           // br past the face: clamped to 128
      {0, 16, 128},  {0, 31, 128},  // bottom blocks: bl past the face, the last row again
  };
  for (const auto& c : cases)
    EXPECT_EQ(p[c.y * 64 / 2 + c.x], Colour(c.level, texel(c.x, c.y))) << c.x << "," << c.y;
}

TEST_F(CacheTest, RenderTextureRefusesWhatItCannotBuild) {
  StartWorld();
  MakeTexture(8, 8);
  // A texture 8 wide at mip 3 is one texel wide.
  EXPECT_EQ(RenderTexture(SurfaceSource{2, 2, texture.data(), 1, 1, 3, nullptr, 0, 0, 195}, records[0]), 0);
  EXPECT_TRUE(Reported("wrong tex-size! 1 - 1"));
  EXPECT_EQ(RenderTexture(SurfaceSource{0, 16, texture.data(), 8, 8, 0, nullptr, 0, 0, 195}, records[0]), 0);
  EXPECT_TRUE(Reported("w/h <= 0 in RenderTexture!"));
  EXPECT_EQ(records[0].pixels, nullptr);
}

TEST_F(CacheTest, WholeCacheInsertionFails) {
  ASSERT_EQ(CacheInit(*cache, SURFACE_CACHE_SIZE), 1);
  EXPECT_EQ(CacheInsert(*cache, SURFACE_CACHE_SIZE, records[0]), nullptr);
  EXPECT_TRUE(Reported("Block freed twice! (or cache full)"));
  CacheRelease(*cache);
}

TEST_F(CacheTest, FullCacheThrowsOutTheBlocksBelowTheRover) {
  ASSERT_EQ(CacheInit(*cache, 1000), 1);
  void* a = CacheInsert(*cache, 300, records[0]);
  void* b = CacheInsert(*cache, 300, records[1]);
  void* c = CacheInsert(*cache, 300, records[2]);
  EXPECT_EQ(a, cache->base + 700);  // cut from the top of the free block
  EXPECT_EQ(b, cache->base + 400);
  EXPECT_EQ(c, cache->base + 100);
  records[0].pixels = static_cast<uint32_t*>(a);
  records[1].pixels = static_cast<uint32_t*>(b);
  records[2].pixels = static_cast<uint32_t*>(c);
  EXPECT_EQ(cache->count, 4);
  // 100 bytes left at the rover: the blocks below it (from the highest, by the
  // wrap) go until the insertion fits; their owner slots are cleared.
  void* d = CacheInsert(*cache, 300, records[3]);
  EXPECT_TRUE(seen.empty()) << seen.front();
  EXPECT_EQ(d, cache->base + 700);
  EXPECT_EQ(records[0].pixels, nullptr);
  EXPECT_EQ(records[1].pixels, nullptr);
  EXPECT_EQ(records[2].pixels, c);
  EXPECT_EQ(cache->count, 4);  // free 0..100, c, free 400..700, d
  // The circular list still covers the whole area.
  int32_t covered = 0;
  const CacheDescriptor* start = cache->rover;
  const CacheDescriptor* e = start;
  do {
    covered += e->length;
    EXPECT_EQ(e->next->prev, e);
    e = e->next;
  } while (e != start);
  EXPECT_EQ(covered, 1000);
  CacheRelease(*cache);
}

TEST_F(CacheTest, DescriptorLimitAndDelTex) {
  ASSERT_EQ(CacheInit(*cache, SURFACE_CACHE_SIZE), 1);
  for (int32_t i = 0; i < SURFACE_CACHE_DESCRIPTORS - 2; ++i)
    ASSERT_NE(CacheInsert(*cache, 16, records[i % 8]), nullptr);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(cache->count, SURFACE_CACHE_DESCRIPTORS - 1);
  // A full descriptor table throws out the block below the rover, as a full
  // area does, instead of ending the show.
  const int32_t evictions = cache->evictions;
  EXPECT_NE(CacheInsert(*cache, 16, records[0]), nullptr);
  EXPECT_TRUE(seen.empty()) << seen.front();
  EXPECT_GT(cache->evictions, evictions);
  EXPECT_EQ(cache->count, SURFACE_CACHE_DESCRIPTORS - 1);
  CacheRelease(*cache);

  // DelTex of the surface inserted last gives its block back to the free block below.
  seen.clear();
  StartWorld();
  MakeTexture(16, 16);
  ASSERT_EQ(RenderTexture(SurfaceSource{16, 16, texture.data(), 16, 16, 0, nullptr, 0, 0, 195}, records[5]),
            1);
  EXPECT_EQ(bspWorld.cache.count, 2);
  DelTex(5);
  EXPECT_EQ(records[5].pixels, nullptr);
  EXPECT_EQ(bspWorld.cache.count, 1);
  EXPECT_EQ(bspWorld.cache.rover->length, SURFACE_CACHE_SIZE);
  EXPECT_TRUE(seen.empty()) << seen.front();
}

// A lit surface is built and given back every draw: the cache goes back to one
// free block linked to itself many times over, and stays whole.
TEST_F(CacheTest, GivingBackTheOnlyUsedBlockLeavesOneSelfLinkedBlock) {
  StartWorld();
  MakeTexture(16, 16);
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(RenderTexture(SurfaceSource{16, 16, texture.data(), 16, 16, 0, nullptr, 0, 0, 195}, records[1]),
              1);
    DelTex(1);
    ASSERT_TRUE(seen.empty()) << "round " << round << ": " << seen.front();
    const CacheDescriptor* only = bspWorld.cache.rover;
    EXPECT_EQ(only, &bspWorld.cache.descriptors[0]);
    EXPECT_EQ(only->next, only);
    EXPECT_EQ(only->prev, only);
    EXPECT_EQ(only->length, SURFACE_CACHE_SIZE);
  }
}

}  // namespace
