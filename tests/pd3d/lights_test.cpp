// Lens flares, texture-space shadows, light maps and z-shadows drawn through
// TransformSet and DrawSet at 320 x 240 (F = 160), camera at the origin
// looking along +z.

#include <cmath>
#include <cstring>

#include "model_build.h"
#include "pd3d/matrix.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/transform_chain.h"
#include "pd3d_fixture.h"
#include "shapes.h"

namespace {

constexpr uint32_t RGB = 0xFFFFFF;

// A square facing the viewer at depth z: the grid stood upright.
ShapeMesh Wall(float side, float z, int cells = 4) { return MakeUprightGrid(side, side, cells, cells, z); }

P3dOutObject Model(const ShapeMesh& shape, const FaceMaterial& material, const float* offset = nullptr) {
  P3dOutObject o;
  AddShape(o, shape, material, offset);
  return o;
}

P3dOutObject Sun(float x, float y, float z) {
  P3dOutObject o;
  o.kind = KIND_SUN;
  o.vectorA[0] = x, o.vectorA[1] = y, o.vectorA[2] = z;
  return o;
}

class LightsTest : public Pd3dFixture {
 protected:
  int width = 320, height = 240;
  std::vector<uint32_t> frame;

  void Start(int w = 320, int h = 240) {
    width = w, height = h;
    frame.assign(static_cast<size_t>(w) * h, 0);
    StartEngine(w, h);
  }

  void Draw(pd3d_object& set, bool clearDepth = true) {
    std::fill(frame.begin(), frame.end(), 0u);
    if (clearDepth) ClearZBuffer();
    BuildViewMatrix(0, 0, 0, 0, 0, 0);
    TransformSet(&set);
    DrawSet(frame.data(), &set);
  }

  // Loads, draws once and frees; the frame stays.
  void DrawFile(const P3dOutFile& file, bool clearDepth = true) {
    pd3d_object set{};
    ASSERT_EQ(Load(set, file), 1);
    Draw(set, clearDepth);
    EXPECT_EQ(FreeSet(&set), 1);
  }

  uint32_t At(int x, int y) const { return frame[static_cast<size_t>(y) * width + x] & RGB; }
  // The frame pixel showing the point (x, y) of the plane at depth z.
  uint32_t AtWorld(float x, float y, float z) const {
    return At(static_cast<int>(width / 2 + x * 160.0f / z), static_cast<int>(height / 2 - y * 160.0f / z));
  }
};

// ---- lens flares ----

class FlareCentreTest : public LightsTest, public ::testing::WithParamInterface<int> {};

// A sun on the axis puts every element on the centre: what is lit is
// symmetric about it, as wide as the largest ring (lens.bmp is scaled small
// at this distance).
TEST_P(FlareCentreTest, SunAtTheCentreCentresEveryElement) {
  Start(GetParam(), GetParam() * 3 / 4);
  DrawFile(FileOf({Sun(0, 0, 800)}));
  int minX = width, maxX = -1, minY = height, maxY = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (At(x, y))
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
        maxY = std::max(maxY, y);
  const int ring = pd3dState.lens[1].size;  // 48 at 320, 96 at 640
  EXPECT_EQ(minX + maxX, width);
  EXPECT_EQ(minY + maxY, height);
  EXPECT_EQ(maxX - minX, ring - 2);  // the ring's texels with distance below its half size
  EXPECT_EQ(maxY - minY, ring - 2);
  Pd3dShutdown();
}

INSTANTIATE_TEST_SUITE_P(Widths, FlareCentreTest, ::testing::Values(320, 640));

// Sun 100 pixels right of the centre: each element sits at its factor along
// the line through the centre (ring 1 at -1.1, ring 2 at -0.3, ring 3 at 0.6,
// the glow at -0.8), shown by its own colours.
TEST_F(LightsTest, FlareElementsSitAtTheirPlacementFactors) {
  Start();
  DrawFile(FileOf({Sun(500, 0, 800)}));
  const struct {
    int x;
    uint32_t colour;
  } expected[] = {
      {50, 0x000010},        // ring 1's inside, at 160 - 110
      {50 + 22, 0x080020},   // ring 1's ring
      {130, 0},              // ring 2's inside is black
      {130 + 17, 0x381030},  // ring 2's ring, at 160 - 30
      {80, 0x700038},        // the glow's centre, at 160 - 80
      {220 + 13, 0x100030},  // ring 3's ring, at 160 + 60
  };
  for (const auto& e : expected) EXPECT_EQ(At(e.x, 120), e.colour) << e.x;
  Pd3dShutdown();
}

// What keeps the flare away: the near plane, the screen's 50-pixel margin
// and a depth above 32767 (near things), which read signed would pass.
TEST_F(LightsTest, HiddenOrFarOffSunsDrawNoFlare) {
  const struct {
    const char* what;
    float x, z;
    uint16_t depth;
  } cases[] = {
      {"behind the near plane", 0, 4.9f, 0},
      {"beyond the right margin", 1100, 800, 0},  // at column 380, 60 past the edge
      {"depth above 32767 at its pixel", 0, 800, 0x9000},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uint16_t* depth = CurrentDepthBuffer();
    std::fill(depth, depth + width * height, c.depth);
    DrawFile(FileOf({Sun(c.x, 0, c.z)}), false);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0u), width * height);
  }
  Pd3dShutdown();
}

// A wall in front of the sun leaves the frame as it is without the sun; the
// same wall behind it does not.
TEST_F(LightsTest, SunBehindANearerObjectDrawsNoFlare) {
  Start();
  WriteFlatBmp("stone.bmp", 64, 64, 0x404040);
  const P3dOutObject wall = Model(Wall(200, 100), SquareMaterial("stone", 64, 0));
  DrawFile(FileOf({wall}));
  const std::vector<uint32_t> alone = frame;
  DrawFile(FileOf({wall, Sun(0, 0, 800)}));
  EXPECT_EQ(frame, alone);
  DrawFile(FileOf({wall, Sun(0, 0, 60)}));
  EXPECT_NE(frame, alone);
  Pd3dShutdown();
}

// ---- texture-space shadows ----

// A grey plate at z = 100 receiving shadows; a hidden triangle at z = 50
// casting them (bit 15 keeps it off the screen so its shadow shows).
P3dOutObject Receiver() { return Model(Wall(100, 100, 1), SquareMaterial("grey", 64, FACE_SHADOW_RECEIVER)); }

P3dOutObject Caster(float z, float topZ) {
  P3dOutObject o;
  o.vertices = {-10, -10, z, 10, -10, z, 0, 10, topZ};
  P3dOutFace f;
  f.vertex[0] = 0, f.vertex[1] = 1, f.vertex[2] = 2;
  f.texture = "grey";
  f.flags = FACE_SHADOW_CASTER | FACE_HIDDEN;
  o.faces.push_back(f);
  return o;
}

class TextureShadowTest : public LightsTest {
 protected:
  void SetUp() override {
    LightsTest::SetUp();
    Start();
    WriteFlatBmp("grey.bmp", 64, 64, 0x808080);
  }
  void TearDown() override {
    Pd3dShutdown();
    LightsTest::TearDown();
  }
};

// Shadows fall where the line from the light (the last SUN, else the
// origin) through the caster meets the plate; two casters over the same
// texels halve them once; the texture is whole again after the draw.
TEST_F(TextureShadowTest, CastersDarkenTheReceiverOnceAndTheTextureIsRestored) {
  const struct {
    const char* what;
    std::vector<P3dOutObject> extra;
    float shadowX, litX;  // plate points (y = 0) in and out of the shadow
  } cases[] = {
      {"from the origin", {Caster(50, 50)}, 0, 30},
      {"two casters overlapping", {Caster(50, 50), Caster(60, 60)}, 0, 30},
      // From (20, 0, 0) the shadow's corners are (2x - 20, 2y): it spans -30 .. -10 at y = 0.
      {"from the last sun", {Sun(-40, 0, 0), Caster(50, 50), Sun(20, 0, 0)}, -20, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<P3dOutObject> objects{Receiver()};
    objects.insert(objects.end(), c.extra.begin(), c.extra.end());
    pd3d_object set{};
    ASSERT_EQ(Load(set, FileOf(objects)), 1);
    Draw(set);
    EXPECT_EQ(AtWorld(c.shadowX, 0, 100), 0x404040u);
    EXPECT_EQ(AtWorld(c.litX, 0, 100), 0x808080u);
    const TextureSlot& grey = pd3dState.textures[FindTexture("grey")];
    const TextureSlot& backup = pd3dState.textures[FindTexture("grey@")];
    ASSERT_NE(backup.pixels, nullptr);
    EXPECT_EQ(std::memcmp(grey.pixels, backup.pixels, 64 * 64 * 4), 0);
    EXPECT_EQ(grey.pixels[32 * 64 + 32], backup.pixels[32 * 64 + 32]);
    EXPECT_EQ(FreeSet(&set), 1);
    // The copy goes with its texture.
    EXPECT_EQ(backup.pixels, nullptr);
  }
}

// What would divide by zero casts or receives nothing and the face is still
// drawn: a caster vertex level with the light (its line runs parallel to the
// plate) and a receiver whose texel coordinates lie on one line.
TEST_F(TextureShadowTest, DegenerateCastersAndReceiversDrawThePlateUnshaded) {
  P3dOutObject flatTexels = Receiver();
  for (P3dOutFace& f : flatTexels.faces)
    for (int k = 0; k < 3; ++k) f.row[k] = 5, f.column[k] = static_cast<float>(10 * k);
  const struct {
    const char* what;
    std::vector<P3dOutObject> objects;
  } cases[] = {
      {"caster vertex level with the light", {Receiver(), Caster(50, 0)}},
      {"receiver texels on a line", {flatTexels, Caster(50, 50)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DrawFile(FileOf(c.objects));
    EXPECT_EQ(AtWorld(0, 0, 100), 0x808080u);
    EXPECT_EQ(AtWorld(-20, -15, 100), 0x808080u);
  }
}

// ---- light maps ----

// A black plate at z = 100 lit only through its map: map byte = 16 x (row / 8)
// + column / 8, so each pixel's blue byte tells which 8 x 8 cell of the map
// the second pair reached. Bit 1 keeps the model's own draw away.
class LightMapTest : public LightsTest {
 protected:
  void SetUp() override {
    LightsTest::SetUp();
    Start();
    WriteFlatBmp("black.bmp", 64, 64, 0);
    std::vector<unsigned char> cells(128 * 128);
    for (int r = 0; r < 128; ++r)
      for (int c = 0; c < 128; ++c)
        cells[static_cast<size_t>(r * 128 + c)] = static_cast<unsigned char>((r / 8) * 16 + c / 8);
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
    WriteFile("cells.bmp", BuildBmp8(128, 128, cells, palette));
  }
  void TearDown() override {
    Pd3dShutdown();
    LightsTest::TearDown();
  }
  static P3dOutObject Plate() {
    return Model(Wall(100, 100, 8), SquareMaterial("black", 64, FACE_TWO_TEXTURES | FACE_EXCLUDED, "cells"));
  }
  static P3dOutObject Shadow(int32_t mode, float factor, int32_t target, float x, float y, float z) {
    P3dOutObject o;
    o.kind = KIND_SHADOW;
    o.mode = mode;
    o.factor = factor;
    o.target = target;
    o.vectorA[0] = x, o.vectorA[1] = y, o.vectorA[2] = z;
    return o;
  }
};

struct PairRule {
  const char* what;
  std::vector<P3dOutObject> lights;
  float (*row)(float x, float y, float z);
  float (*column)(float x, float y, float z);
};

float Clamped(float v) { return v < 0 ? 0 : (v >= 128 ? 127 : v); }

TEST_F(LightMapTest, EachModeMapsTheLightOntoThePlate) {
  const PairRule rules[] = {
      {"mode 0: x and z",
       {Shadow(0, 1, 0, -60, -60, 40)},
       [](float x, float, float) { return x + 60; },
       [](float, float, float z) { return z - 40; }},
      {"mode 1: x and y",
       {Shadow(1, 1, 0, -60, -60, 40)},
       [](float x, float, float) { return x + 60; },
       [](float, float y, float) { return y + 60; }},
      {"mode 2: y and z",
       {Shadow(2, 0.5f, 0, -60, -100, 0)},
       [](float, float y, float) { return (y + 100) * 0.5f; },
       [](float, float, float z) { return z * 0.5f; }},
      {"mode 3: distance",
       {Shadow(3, 1, 0, 0, 0, 40)},
       [](float, float, float) { return 1.0f; },
       [](float x, float y, float z) { return std::sqrt(x * x + y * y + (z - 40) * (z - 40)); }},
      {"mode 1 past the map's side",
       {Shadow(1, 3, 0, -60, -60, 40)},
       [](float x, float, float) { return Clamped((x + 60) * 3); },
       [](float, float y, float) { return Clamped((y + 60) * 3); }},
      // A second SHADOW aimed at the first makes the two-light map.
      {"two lights",
       {Shadow(1, 1, 0, 0, 0, 40), Shadow(1, 0.5f, 1, 0, -50, 100)},
       [](float x, float y, float z) {
         return 128 - 0.5f * std::sqrt(x * x + (y + 50) * (y + 50) + (z - 100) * (z - 100));
       },
       [](float x, float y, float z) { return std::sqrt(x * x + y * y + (z - 40) * (z - 40)); }},
  };
  const float points[][2] = {{-30, -20}, {25, 10}, {0, 35}, {40, -40}, {-12, 3}};
  for (const PairRule& rule : rules) {
    SCOPED_TRACE(rule.what);
    std::vector<P3dOutObject> objects{Plate()};
    objects.insert(objects.end(), rule.lights.begin(), rule.lights.end());
    DrawFile(FileOf(objects));
    for (const auto& p : points) {
      const uint32_t cell = AtWorld(p[0], p[1], 100) & 0xFF;
      const float row = Clamped(rule.row(p[0], p[1], 100)), column = Clamped(rule.column(p[0], p[1], 100));
      EXPECT_NEAR(static_cast<float>(cell >> 4) * 8 + 4, row, 8.0f) << p[0] << "," << p[1];
      EXPECT_NEAR(static_cast<float>(cell & 15) * 8 + 4, column, 8.0f) << p[0] << "," << p[1];
    }
  }
}

// Mode 4 reflects the view ray at the vertex normals: at the centre of a
// plate facing the viewer the ray comes straight back, so a light behind the
// viewer on the axis gives column 0 and one behind the plate the last column.
TEST_F(LightMapTest, ReflectionModeFollowsTheMirroredRay) {
  DrawFile(FileOf({Plate(), Shadow(4, 1, 0, 0, 0, -100)}));
  const uint32_t facing = AtWorld(0, 0, 100) & 0xFF;
  DrawFile(FileOf({Plate(), Shadow(4, 1, 0, 0, 0, 300)}));
  const uint32_t behind = AtWorld(0, 0, 100) & 0xFF;
  EXPECT_EQ(facing, 0u);
  EXPECT_EQ(behind, 15u);
}

// ---- z-shadows ----

// A grey wall at z = 100 and a cube before it, both bit 20, lit by a
// z-shadow whose light stands at (30, 0, 0) looking along +z.
class ZShadowTest : public LightsTest {
 protected:
  void SetUp() override {
    LightsTest::SetUp();
    Start();
    WriteFlatBmp("grey.bmp", 64, 64, 0x808080);
  }
  void TearDown() override {
    Pd3dShutdown();
    LightsTest::TearDown();
  }
  static P3dOutFile Scene(float cubeX, bool cubeTrack) {
    const float at[3] = {cubeX, 0, 70};
    P3dOutObject cube = Model(MakeCube(14), SquareMaterial("grey", 64, FACE_ZSHADOW), at);
    if (cubeTrack) {
      // One key moving the cube 20 to the right.
      cube.keyCount = 1;
      cube.keyArrays = {20, 0, 0, 0, 0, 0, 10};
    }
    P3dOutObject light;
    light.kind = KIND_ZSHADOW;
    light.vectorA[0] = -30;  // the scene moved by -30: the light at x = 30
    light.factor = 1;
    return FileOf({Model(Wall(200, 100, 4), SquareMaterial("grey", 64, FACE_ZSHADOW)), cube, light});
  }
};

// The filler takes 0x66 where the cube is nearer to the light, the mask's 7
// elsewhere; without the ZSHADOW the bit-20 models are not drawn at all.
TEST_F(ZShadowTest, CubeShadowsTheWall) {
  DrawFile(Scene(0, false));
  EXPECT_EQ(AtWorld(-20, 0, 100), 0x1A1A1Au);  // behind the cube, seen from the light
  EXPECT_EQ(AtWorld(30, 0, 100), 0x797979u);
  EXPECT_EQ(AtWorld(-60, 30, 100), 0x797979u);
  P3dOutFile unlit = Scene(0, false);
  unlit.objects.pop_back();
  DrawFile(unlit);
  EXPECT_EQ(AtWorld(30, 0, 100), 0u);
}

// The hierarchical draw builds the map with each model's chain: the shadow
// follows the moved cube.
TEST_F(ZShadowTest, AnimatedBuildFollowsTheObjectChains) {
  pd3d_object set{};
  ASSERT_EQ(Load(set, Scene(0, true)), 1);
  for (int32_t i = 0; i < ObjectCount(set); ++i) PrepareObjectTracks(set.objects[i]);
  const float camera[6] = {0, 0, 0, 0, 0, 0};
  std::fill(frame.begin(), frame.end(), 0u);
  ClearZBuffer();
  DrawSetAnimated(frame.data(), set, 0, camera);
  EXPECT_EQ(AtWorld(8, 0, 100), 0x1A1A1Au);
  EXPECT_EQ(AtWorld(-20, 0, 100), 0x797979u);
  EXPECT_EQ(FreeSet(&set), 1);
}

}  // namespace
