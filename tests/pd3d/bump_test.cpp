// Bump maps: the buffers a BUMP object prepares at load, the emboss rule, the
// light that wanders over every map, and what the load refuses.

#include <vector>

#include "pd3d/bump.h"
#include "pd3d/matrix.h"
#include "pd3d_fixture.h"

namespace {

constexpr int SIDE = 128;

class BumpTest : public Pd3dFixture {
 protected:
  std::vector<uint32_t> frame = std::vector<uint32_t>(320 * 240, 0);

  void SetUp() override {
    Pd3dFixture::SetUp();
    StartEngine();
  }

  // A plate facing the camera at z, its faces covering the texture once
  // (one face: the half right of and below the diagonal from top right to
  // bottom left).
  static P3dOutObject Plate(const std::string& texture, const std::string& map, int faces = 2, float z = 60) {
    P3dOutObject o;
    const float s = 40;
    o.vertices = {-s, -s, z, s, -s, z, s, s, z, -s, s, z};
    const float rows[4] = {SIDE, SIDE, 0, 0}, columns[4] = {0, SIDE, SIDE, 0};
    const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int f = 0; f < faces; ++f) {
      P3dOutFace face;
      for (int k = 0; k < 3; ++k) {
        face.vertex[k] = corners[f][k];
        face.row[k] = rows[corners[f][k]];
        face.column[k] = columns[corners[f][k]];
      }
      face.texture = texture;
      face.second = map;
      face.flags = FACE_BUMPED;
      o.faces.push_back(face);
    }
    return o;
  }

  static P3dOutObject Bump(int32_t target) {
    P3dOutObject o;
    o.kind = KIND_BUMP;
    o.target = target;
    return o;
  }

  // Height h(x, y) = 100 + 7 (y mod 16) - 2 (x mod 16), as an 8-bit map and
  // as a grey colour image.
  static unsigned char HeightAt(int32_t x, int32_t y) {
    return static_cast<unsigned char>(100 + 7 * (y % 16) - 2 * (x % 16));
  }
  static void WriteHeightMaps() {
    std::vector<unsigned char> bytes(SIDE * SIDE);
    for (int y = 0; y < SIDE; ++y)
      for (int x = 0; x < SIDE; ++x) bytes[static_cast<size_t>(y * SIDE + x)] = HeightAt(x, y);
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
    WriteFile("hmap.bmp", BuildBmp8(SIDE, SIDE, bytes, palette));
    WriteBmp("hcol.bmp", SIDE, SIDE, [](int32_t x, int32_t y) { return HeightAt(x, y) * 0x010101u; });
  }

  static BumpData& BumpAt(pd3d_object& set, int i) { return *static_cast<BumpData*>(set.objects[i].data); }

  void DrawFrame(pd3d_object& set) {
    std::fill(frame.begin(), frame.end(), 0u);
    DrawFromOrigin(frame.data(), set);
  }
};

TEST_F(BumpTest, PrepareBuildsOffsetsMarkerGradientsAndTwoSlots) {
  WriteFlatBmp("plate.bmp", SIDE, SIDE, 0xC0C0C0);
  WriteHeightMaps();
  pd3d_object set{};
  const int32_t slotsBefore = pd3dState.textureCount;
  ASSERT_EQ(Load(set, FileOf({Plate("plate", "hmap"), Bump(0)})), 1);
  const BumpData& b = BumpAt(set, 1);
  EXPECT_EQ(b.width, SIDE);
  EXPECT_EQ(b.height, SIDE);
  // The offsets run from about -166 to +166; low half from the column, high from the row.
  const struct {
    int x, y;
    int16_t low, high;
  } offsets[] = {
      {0, 0, -166, -166}, {64, 64, 0, 0}, {127, 0, 163, -166}, {0, 127, -166, 163}, {96, 32, 83, -83}};
  for (const auto& o : offsets) {
    const uint32_t e = b.offsets[o.y * SIDE + o.x];
    EXPECT_EQ(static_cast<int16_t>(e & 0xFFFF), o.low) << o.x << "," << o.y;
    EXPECT_EQ(static_cast<int16_t>(e >> 16), o.high) << o.x << "," << o.y;
  }
  for (int i = 0; i < SIDE * SIDE; ++i) ASSERT_EQ(b.normalMap[i], BUMP_NO_SURFACE) << i;
  // du = -2, dv = 7 where neither neighbour wraps the pattern.
  EXPECT_EQ(b.gradientMap[1 * SIDE + 1], 7 * 65536 - 2);
  EXPECT_EQ(b.gradientMap[15 * SIDE + 3], 7 * 65536 - 2 + 65536 * (-7 * 16));  // row 15 to 16 drops by 105
  ASSERT_EQ(b.litSlot, b.embossSlot + 1);
  EXPECT_EQ(b.embossSlot, slotsBefore + 2);  // after the plate's texture and map
  for (int32_t slot : {b.embossSlot, b.litSlot}) {
    const TextureSlot& t = pd3dState.textures[slot];
    EXPECT_STREQ(t.name, "$3dbmp$");
    EXPECT_EQ(t.references, 1000000);
    EXPECT_EQ(t.width, SIDE);
    EXPECT_EQ(t.height, SIDE);
  }
  EXPECT_EQ(pd3dState.textures[b.embossSlot].pixels, reinterpret_cast<uint32_t*>(b.emboss));
  EXPECT_EQ(pd3dState.textures[b.litSlot].pixels, b.lit);
  EXPECT_EQ(FreeSet(&set), 1);
}

TEST_F(BumpTest, HeightMapOfColourTexelsIsReadByItsGreyLevels) {
  WriteFlatBmp("plate.bmp", SIDE, SIDE, 0xC0C0C0);
  WriteHeightMaps();
  // The same grey image twice: once read as a map through ReadBmp8, once as colour texels.
  std::filesystem::copy_file("hcol.bmp", "hcopy.bmp");
  pd3d_object bytes{}, colour{};
  ASSERT_EQ(Load(bytes, FileOf({Plate("plate", "hcopy"), Bump(0)})), 1);
  ASSERT_EQ(pd3dState.textures[MeshAt(bytes, 0).faces[0].secondTexture].texelBytes, 1);
  // Loaded as a colour texture first, the same name then serves as the map.
  ASSERT_EQ(Load(colour, FileOf({Plate("hcol", "hcol"), Bump(0)})), 1);
  ASSERT_EQ(pd3dState.textures[MeshAt(colour, 0).faces[0].secondTexture].texelBytes, 4);
  const BumpData& a = BumpAt(bytes, 1);
  const BumpData& b = BumpAt(colour, 1);
  for (int y = 0; y < SIDE - 1; ++y)
    for (int x = 0; x < SIDE - 1; ++x)
      ASSERT_EQ(a.gradientMap[y * SIDE + x], b.gradientMap[y * SIDE + x]) << x << "," << y;
  EXPECT_EQ(FreeSet(&colour), 1);
  EXPECT_EQ(FreeSet(&bytes), 1);
}

TEST_F(BumpTest, EmbossRule) {
  constexpr int w = 4, h = 4, x = 1, y = 1, i = y * w + x;
  const struct {
    const char* what;
    uint32_t normal;
    int32_t gradient;
    int lx, ly;
    unsigned char expected;
  } cases[] = {
      {"no surface keeps its byte", BUMP_NO_SURFACE, 0, 1, 1, 77},
      {"flat texel under the light is brightest", 0, 0, 1, 1, 3},
      {"129 columns away, offset back under the light", 129, 0, -128, 1, 3},
      {"130 columns away is black whatever the offset", 129, 0, -129, 1, 255},
      {"130 rows away", 0, 0, 1, 131, 255},
      {"c = 65", 0, -125 * 65536, 1, 1, 253},
      {"c = 64", 0, -126 * 65536, 1, 1, 255},
      {"gradient and normal add modulo 2^16", 0x7FFF, 0x7FFF, 3, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> emboss(w * h * 4, 77);
    std::vector<uint32_t> normals(w * h, 0);
    std::vector<int32_t> gradients(w * h, 0);
    normals[i] = c.normal;
    gradients[i] = c.gradient;
    EmbossBump(emboss.data(), normals.data(), c.lx, c.ly, gradients.data(), w, h);
    EXPECT_EQ(emboss[i], c.expected);
    // The last column and row are never written.
    for (int k = 0; k < w; ++k) {
      EXPECT_EQ(emboss[3 * w + k], 77);
      EXPECT_EQ(emboss[k * w + 3], 77);
    }
  }
}

TEST_F(BumpTest, LightRunsOverTheMapAndTurnsBackPastItsEdges) {
  WriteFlatBmp("plate.bmp", SIDE, SIDE, 0xC0C0C0);
  WriteHeightMaps();
  pd3d_object set{};
  ASSERT_EQ(Load(set, FileOf({Plate("plate", "hmap"), Bump(0)})), 1);
  const BumpLight& light = pd3dState.bumpLight;
  EXPECT_EQ(light.x, 64.0f);
  EXPECT_EQ(light.y, 64.0f);
  for (int k = 1; k <= 70; ++k) {
    DrawFrame(set);
    const float x = k <= 33 ? 64.0f + 2 * k : 130.0f - 2 * (k - 33);
    const float y = k <= 65 ? 64.0f + k : 129.0f - (k - 65);
    ASSERT_EQ(light.x, x) << k;
    ASSERT_EQ(light.y, y) << k;
  }
  EXPECT_EQ(FreeSet(&set), 1);

  // Two BUMP objects share the light: it moves twice per frame.
  pd3d_object two{};
  ASSERT_EQ(Load(two, FileOf({Plate("plate", "hmap"), Bump(0), Plate("plate", "hmap", 2, 80), Bump(2)})), 1);
  const float before = light.x;
  DrawFrame(two);
  EXPECT_EQ(light.x, before - 4);
  EXPECT_EQ(FreeSet(&two), 1);
}

TEST_F(BumpTest, UncoveredTexelsKeepTheMarkerAndTheirColour) {
  WriteFlatBmp("plate.bmp", SIDE, SIDE, 0xC0C0C0);
  WriteMap("flat.bmp", SIDE, SIDE, 50);
  pd3d_object set{};
  ASSERT_EQ(Load(set, FileOf({Plate("plate", "flat", 1), Bump(0)})), 1);
  DrawFrame(set);
  const BumpData& b = BumpAt(set, 1);
  const int uncovered = 10 * SIDE + 10, covered = 120 * SIDE + 120;
  EXPECT_EQ(b.normalMap[uncovered], BUMP_NO_SURFACE);
  EXPECT_EQ(b.lit[uncovered], 0xC0C0C0u);
  // Facing the viewer the normal selects the table's centre: no offset. The
  // light stood at (64, 64): a = b = 127 - 56, c = 106, the texel loses 171.
  EXPECT_EQ(b.normalMap[covered], 0u);
  EXPECT_EQ(b.emboss[covered], 171);
  EXPECT_EQ(b.lit[covered], 0x151515u);
  // The plate is drawn with the lit copy, the model itself not at all.
  int lit = 0;
  for (uint32_t p : frame) lit += p == 0x151515u;
  EXPECT_GT(lit, 0);
  EXPECT_EQ(FreeSet(&set), 1);
}

TEST_F(BumpTest, LoadRefusesWhatTheDrawCannotUse) {
  WriteFlatBmp("small.bmp", 64, 64, 0x808080);
  WriteHeightMaps();
  const int32_t heapBefore = StackHeapUsedCount();
  pd3d_object set{};
  testing::internal::CaptureStdout();
  EXPECT_EQ(Load(set, FileOf({Plate("small", "hmap"), Bump(0)})), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "- bump texture 'small' is 64x64, its height map 'hmap' 128x128!\n");
  FreeSet(&set);
  EXPECT_EQ(StackHeapUsedCount(), heapBefore);

  // Room for one slot only: the bump map needs two.
  WriteFlatBmp("plate.bmp", SIDE, SIDE, 0xC0C0C0);
  pd3d_object full{};
  ASSERT_EQ(Load(full, FileOf({Plate("plate", "hmap")})), 1);
  std::vector<uint32_t> dummy(16);
  while (pd3dState.textureCount < TEXTURE_SLOTS - 1) AddTextureSlot(dummy.data(), 4, 4);
  testing::internal::CaptureStdout();
  EXPECT_EQ(Load(set, FileOf({Plate("plate", "hmap"), Bump(0)})), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "- texture table full for bump map!\n");
  FreeSet(&set);
  EXPECT_EQ(pd3dState.textureCount, TEXTURE_SLOTS - 1);
  EXPECT_EQ(FreeSet(&full), 1);
}

TEST_F(BumpTest, SlotsGoWithTheirSet) {
  WriteFlatBmp("plate.bmp", SIDE, SIDE, 0xC0C0C0);
  WriteHeightMaps();
  pd3d_object set{};
  ASSERT_EQ(Load(set, FileOf({Plate("plate", "hmap"), Bump(0)})), 1);
  const BumpData b = BumpAt(set, 1);
  DrawFrame(set);
  ASSERT_EQ(FreeSet(&set), 1);
  for (int32_t slot : {b.embossSlot, b.litSlot}) {
    EXPECT_EQ(pd3dState.textures[slot].pixels, nullptr);
    EXPECT_STREQ(pd3dState.textures[slot].name, "$");
  }
  testing::internal::CaptureStdout();
  Pd3dShutdown();
  EXPECT_EQ(testing::internal::GetCapturedStdout().find("still textures"), std::string::npos);
}

}  // namespace
