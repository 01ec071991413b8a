// The dynamic lights on the real maps: what they mark and light, what the
// draw after them shows, the maps without visibility or light data, a full
// permanent store, and golden frames of greenwood lit by either type.

#include "bsp/dynamic_light.h"
#include "bsp/line_test.h"
#include "draw_fixture.h"
#include "golden_frames.h"

namespace {

// Checks dynamic lights that last for a single draw: a test loads a map at its player start, draws
// it unlit, arms a light and compares the next frame with the unlit one. Arming comes just before
// the draw, because that draw uses the light up and the one after it must show the map's own light
// again. The tests also read the global bspWorld for face stamps, light blocks and the surface
// cache, and the fixture's list of reported errors, which must stay empty except where the store
// is full.
class DynamicLightTest : public DrawFixture {
 protected:
  float eye[3] = {}, yaw = 0.0f;

  // The player start is read first, because the variant without visibility moves the bytes away
  // and replaces them. A failed ASSERT in here returns from this helper alone, and the calling
  // test runs on.
  void LoadMap(const char* name, bool withoutVisibility = false) {
    std::vector<unsigned char> map = Bytes(name);
    ASSERT_TRUE(PlayerStart(map, eye, &yaw));
    if (withoutVisibility) map = WithLump(std::move(map), LUMP_VISIBILITY, {});
    ASSERT_EQ(Load(map), BSP_LOADED);
    StartFrame(320, 240);
  }
  // The check on loaded covers a test that has already freed its map, as the full-store test does.
  void TearDown() override {
    if (bspWorld.loaded) FreeBsp();
    DrawFixture::TearDown();
  }
  float pitch = GOLDEN_PITCH;
  // Returns a copy, so that an earlier result stays intact when the next draw refills frame.
  std::vector<uint32_t> DrawStart() {
    Draw(eye, yaw, pitch);
    return frame;
  }
  // Sum of all channels: larger is brighter.
  static uint64_t Brightness(const std::vector<uint32_t>& f) {
    // The top byte is left out: a background pixel 0x00FF00FF counts 255 + 0 + 255 = 510.
    uint64_t sum = 0;
    for (uint32_t p : f) sum += (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF);
    return sum;
  }
  // Callers read frameStamp after arming and before drawing, and pass that value in once the draw
  // is done.
  int32_t FacesMarkedIn(int32_t stamp) const {
    int32_t n = 0;
    for (int32_t f = 0; f < bspWorld.faces.count; ++f) n += bspWorld.face_lightflag[f] == stamp;
    return n;
  }
  // Any type other than 1 arms the second light, so callers that use 0 for "no light" must skip
  // this call.
  void Arm(int type, const float* at) {
    if (type == 1)
      SetLight1(400.0f, at[0], at[1], at[2]);
    else
      SetLight2(4.0f, at[0], at[1], at[2]);
  }
};

TEST_F(DynamicLightTest, ALightBrightensOneDrawAndTheNextDrawShowsTheMapsOwnLight) {
  LoadMap("LQ_greenwood.bsp");
  const std::vector<uint32_t> unlit = DrawStart();
  for (int type : {1, 2}) {
    SCOPED_TRACE(type);
    Arm(type, eye);
    const int32_t stamp = bspWorld.frameStamp;
    const std::vector<uint32_t> lit = DrawStart();
    ASSERT_TRUE(seen.empty()) << seen.front();
    EXPECT_GT(FacesMarkedIn(stamp), 0);
    // The gain must exceed a twentieth: an unlit sum of 1,000,000 has to rise past 1,050,000.
    EXPECT_GT(Brightness(lit), Brightness(unlit) + Brightness(unlit) / 20);
    EXPECT_EQ(bspWorld.lightMode, 0);
    EXPECT_TRUE(DrawStart() == unlit) << "the lit surfaces were kept";
  }
}

TEST_F(DynamicLightTest, TheLastLightSetBeforeTheDrawIsTheOneUsed) {
  LoadMap("LQ_greenwood.bsp");
  const float away[3] = {eye[0] + 40.0f, eye[1], eye[2] + 40.0f};
  Arm(2, eye);
  const std::vector<uint32_t> type2 = DrawStart();
  ASSERT_TRUE(seen.empty()) << seen.front();
  Arm(1, away);
  const std::vector<uint32_t> type1 = DrawStart();
  ASSERT_TRUE(seen.empty()) << seen.front();
  // If both lights drew the same frame, the comparisons below could not tell which one was used.
  ASSERT_FALSE(type1 == type2);
  Arm(1, away);
  Arm(2, eye);
  EXPECT_TRUE(DrawStart() == type2);
  Arm(2, eye);
  Arm(1, away);
  EXPECT_TRUE(DrawStart() == type1);
  EXPECT_TRUE(seen.empty()) << seen.front();
}

TEST_F(DynamicLightTest, ATypeOneLightInSolidSpaceMarksNoFace) {
  LoadMap("LQ_greenwood.bsp");
  const std::vector<uint32_t> unlit = DrawStart();
  const float solid[3] = {eye[0], eye[1] - 2000.0f, eye[2]};  // far below the floor
  // Leaf 0 is the solid leaf, so this proves the premise of the test before the light is set.
  ASSERT_EQ(Get_Obj_Leaf(bspWorld.models[0].headnode[0], solid), 0);
  SetLight1(4000.0f, solid[0], solid[1], solid[2]);
  const int32_t stamp = bspWorld.frameStamp;
  EXPECT_TRUE(DrawStart() == unlit);
  EXPECT_EQ(FacesMarkedIn(stamp), 0);
  EXPECT_TRUE(seen.empty()) << seen.front();
}

TEST_F(DynamicLightTest, WithoutVisibilityDataATypeOneLightLeavesEveryLeafVisible) {
  LoadMap("LQ_greenwood.bsp", true);
  ASSERT_EQ(bspWorld.vislist, nullptr);
  const std::vector<uint32_t> unlit = DrawStart();
  // Kept in a local because the lit draw sets facesDrawn anew.
  const int32_t faces = bspWorld.facesDrawn;
  ASSERT_GT(faces, 0);
  Arm(1, eye);
  const std::vector<uint32_t> lit = DrawStart();
  EXPECT_EQ(bspWorld.facesDrawn, faces);
  for (int32_t i = 0; i < bspWorld.leaves.count; ++i) ASSERT_EQ(bspWorld.visible[i], 1) << "leaf " << i;
  EXPECT_GT(Brightness(lit), Brightness(unlit));
  EXPECT_TRUE(seen.empty()) << seen.front();
}

// q1_cube has no light data: a lit face starts from the palette colour's level
// each draw. Its start is a platform in the void: the view looks down at it.
TEST_F(DynamicLightTest, AFaceWithoutLightDataIsLitFromAFreshPermanentBlockEachDraw) {
  LoadMap("q1_cube.bsp");
  pitch = 1.2f;
  ASSERT_EQ(bspWorld.lightmap, nullptr);
  const std::vector<uint32_t> unlit = DrawStart();
  Arm(2, eye);
  const std::vector<uint32_t> lit = DrawStart();
  ASSERT_TRUE(seen.empty()) << seen.front();
  EXPECT_GT(Brightness(lit), Brightness(unlit));
  const int32_t used = bspWorld.pmem.used;
  ASSERT_GT(used, 0);
  int32_t brighter = 0;
  for (int32_t f = 0; f < bspWorld.faces.count; ++f) {
    const uint8_t* block = bspWorld.face_oldlightmap[f];
    if (!block) continue;
    const TexAlign& a = bspWorld.tex_align[f * BSP_MIPS];
    // One sample every 16 texels, with one more to close the far edge: an extent of 64 by 32 gives
    // (80 / 16) * (48 / 16) = 5 * 3 = 15 samples. The extents are those of mip 0.
    const int32_t n = ((a.maxsS - a.minsS + 16) / 16) * ((a.maxsT - a.minsT + 16) / 16);
    for (int32_t i = 0; i < n; ++i) {
      // Lower values are brighter here, so light may only take a sample down from the plain level.
      ASSERT_LE(block[i], BSP_PLAIN_LEVEL) << "face " << f;
      brighter += block[i] < BSP_PLAIN_LEVEL;
    }
  }
  EXPECT_GT(brighter, 0);
  // Armed the same way again, the frame must repeat exactly and the store must not grow: the
  // face's block is reused and reset, not added to.
  Arm(2, eye);
  EXPECT_TRUE(DrawStart() == lit) << "the second lit draw added to the first";
  EXPECT_EQ(bspWorld.pmem.used, used) << "a face took a second block";
  EXPECT_TRUE(DrawStart() == unlit);
}

TEST_F(DynamicLightTest, AFullPermanentStoreLeavesTheFaceUnlit) {
  for (int type : {1, 2}) {
    SCOPED_TRACE(type);
    LoadMap("q1_cube.bsp");
    pitch = 1.2f;
    const std::vector<uint32_t> unlit = DrawStart();
    // Leaves a single byte free, so the draw reports the full store and shows the face as if no
    // light were set.
    bspWorld.pmem.used = bspWorld.pmem.size - 1;
    Arm(type, eye);
    EXPECT_TRUE(DrawStart() == unlit);
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(seen.front().find("Out of pmem! ("), std::string::npos) << seen.front();
    for (int32_t f = 0; f < bspWorld.faces.count; ++f) EXPECT_EQ(bspWorld.face_oldlightmap[f], nullptr);
    FreeBsp();
    // Emptied so that the next type's check of the first error sees its own message.
    seen.clear();
  }
}

// Lit surfaces are built and given back face after face, frame after frame,
// among cached ones that the cache throws out as the view turns.
TEST_F(DynamicLightTest, ALitFlightRaisesNothingAndLeavesTheCacheWhole) {
  LoadMap("LQ_greenwood.bsp");
  for (int frameIndex = 0; frameIndex < 256; ++frameIndex) {
    // Steps 0 to 189 units along x, jumping back every 64 frames, while z falls steadily to -510
    // and the yaw makes about two turns.
    const float at[3] = {eye[0] + 3.0f * static_cast<float>(frameIndex % 64), eye[1],
                         eye[2] - 2.0f * frameIndex};
    // The frames cycle through no light, type 1 and type 2.
    if (frameIndex % 3) Arm(frameIndex % 3, at);
    Draw(at, yaw + 0.05f * static_cast<float>(frameIndex), GOLDEN_PITCH);
    ASSERT_TRUE(seen.empty()) << "frame " << frameIndex << ": " << seen.front();
  }
  const SurfaceCache& cache = bspWorld.cache;
  int64_t covered = 0;
  int32_t blocks = 0;
  const CacheDescriptor* d = cache.rover;
  // Walks the ring of blocks once from the rover. The bound on blocks ends the loop even if the
  // links never lead back to the start.
  do {
    ASSERT_EQ(d->next->prev, d);
    covered += d->length;
    ++blocks;
    d = d->next;
  } while (d != cache.rover && blocks <= cache.count);
  EXPECT_EQ(blocks, cache.count);
  // The lengths must add up to the whole cache, so no block was lost or counted twice when
  // surfaces were given back.
  EXPECT_EQ(covered, SURFACE_CACHE_SIZE);
  for (int32_t key = 0; key < bspWorld.faces.count * BSP_MIPS; ++key) {
    const TexCache& r = bspWorld.tex_cache[key];
    if (!r.pixels) continue;
    int owners = 0;
    // An owner is the address of the pixels field, not of the texels, so each cached surface must
    // be claimed by exactly one used block.
    for (int32_t i = 0; i < cache.count; ++i)
      owners += cache.descriptors[i].used && cache.descriptors[i].owner == &r.pixels;
    ASSERT_EQ(owners, 1) << "surface " << key;
  }
}

TEST_F(DynamicLightTest, GreenwoodLitByEitherTypeMatchesItsHash) {
  LoadMap("LQ_greenwood.bsp");
  const struct {
    const char* key;
    int type;
  } views[] = {{"greenwood_unlit", 0}, {"greenwood_type1", 1}, {"greenwood_type2", 2}};
  std::vector<std::vector<uint32_t>> frames;
  for (const auto& v : views) {
    if (v.type) Arm(v.type, eye);
    frames.push_back(DrawStart());
    ASSERT_TRUE(seen.empty()) << seen.front();
    ExpectGoldenFrame("bsp_light_frames.txt", "bsp_light_", v.key, frame, width, height);
  }
  // Matching hashes alone would not show that the lights had an effect, so the three frames must
  // also differ from one another.
  EXPECT_FALSE(frames[0] == frames[1]);
  EXPECT_FALSE(frames[0] == frames[2]);
  EXPECT_FALSE(frames[1] == frames[2]);
}

}  // namespace
