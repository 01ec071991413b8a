// The surface effects: the water with its drop and touches, the rippling
// sheet, the procedural texture and the blob, with golden frames of each at
// 320 x 240 (tests/golden/surface_frames.txt).

#include <cmath>

#include "fx/surface_views.h"
#include "fx_fixture.h"
#include "golden_frames.h"
#include "lib/p3d_writer.h"
#include "model_build.h"
#include "pd3d/blob.h"
#include "pd3d/pd3d_state.h"

namespace {

using Messages = std::vector<std::string>;

class SurfaceTest : public FxTest {
 protected:
  void SetUp() override {
    FxTest::SetUp();
    Start(320, 240);
    WriteBmp("sea.bmp", 64, 64,
             [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 4 | (y * 4) << 8 | 0x400000); });
    WriteMap("depth.bmp", 128, 128, 90);
  }

  static const Mesh& MeshOfSet(const pd3d_object* set) {
    return *static_cast<const Mesh*>(set->objects[0].data);
  }

  // Expects the commands to raise exactly these messages, one run each.
  void ExpectRefusals(const std::vector<std::pair<std::string, std::string>>& cases) {
    for (const auto& [command, message] : cases) {
      seen.clear();
      scriptState.terminate = 0;
      Do(command);
      EXPECT_EQ(Exceptions(), Messages{message}) << command;
    }
  }
};

constexpr char WATER[] = "FxOn(water3d,-95,40,95,230,-20,sea.bmp,depth.bmp,0)";

TEST_F(SurfaceTest, WaterGridTexturesAndModes) {
  const int32_t blocks = StackHeapUsedCount(), slots = pd3dState.textureCount;
  Do(WATER);
  ASSERT_TRUE(seen.empty()) << seen.front();
  const Mesh& mesh = MeshOfSet(WaterSurface());
  ASSERT_EQ(mesh.vertexCount, 400);
  ASSERT_EQ(mesh.faceCount, 722);
  // Vertex (row 3, column 7) and the faces of cell (2, 5).
  EXPECT_FLOAT_EQ(mesh.vertices[3 * 67 + 0], -95 + 7 * 10.0f);
  EXPECT_FLOAT_EQ(mesh.vertices[3 * 67 + 1], -20);
  EXPECT_FLOAT_EQ(mesh.vertices[3 * 67 + 2], 40 + 3 * 10.0f);
  const Face& f1 = mesh.faces[2 * (2 * 19 + 5)];
  const Face& f2 = mesh.faces[2 * (2 * 19 + 5) + 1];
  const int32_t w = 2 * 20 + 5;
  EXPECT_EQ(std::vector<int32_t>(f1.vertexIndex, f1.vertexIndex + 3),
            (std::vector<int32_t>{w, w + 1, w + 20}));
  EXPECT_EQ(std::vector<int32_t>(f2.vertexIndex, f2.vertexIndex + 3),
            (std::vector<int32_t>{w + 20, w + 1, w + 21}));
  EXPECT_EQ(std::vector<float>(f2.row, f2.row + 3), (std::vector<float>{50, 60, 60}));
  EXPECT_EQ(std::vector<float>(f2.column, f2.column + 3), (std::vector<float>{30, 20, 30}));
  EXPECT_EQ(f1.flags, 13u);
  // Each texture taken once for the whole surface.
  const int32_t texture = f1.texture, map = f1.secondTexture;
  ASSERT_GT(texture, 2);
  ASSERT_GT(map, 2);
  EXPECT_EQ(pd3dState.textures[texture].references, 1);
  EXPECT_EQ(pd3dState.textures[map].references, 1);
  Do("FxOff(water3d)");
  EXPECT_EQ(WaterSurface(), nullptr);
  EXPECT_EQ(pd3dState.textures[texture].pixels, nullptr);
  EXPECT_EQ(pd3dState.textures[map].pixels, nullptr);
  EXPECT_EQ(StackHeapUsedCount(), blocks);

  Do("FxOn(water3d,0,0,10,10,0,sea.bmp,depth.bmp,1)");
  EXPECT_EQ(MeshOfSet(WaterSurface()).faces[0].flags, 5u);
  Do("FxOff(water3d)");
  EXPECT_EQ(pd3dState.textureCount, slots + 2);  // the second surface took the first one's slots
  ExpectRefusals(
      {{"FxOn(water3d,0,0,10,10,0,sea.bmp,depth.bmp,2)", "Unknown mode in fx 'water3d'"},
       {"FxOn(water3d,0,0,10,10,0,sea.bmp,depth.bmp,-1)", "Unknown mode in fx 'water3d'"},
       {"FxOn(water3d,0,0,10,10,0,sea.bmp,depth.bmp)", "Wrong number of arguments in FX 'water3d'"},
       {"FxOn(water3dtouch,1,2)", "Wrong number of arguments in FX 'water3dtouch'"}});
}

// The drop falls while 50 t stays below 2 pi (125 steps of the effect's
// life), then the centre is held at rest and the surface settles.
TEST_F(SurfaceTest, WaterDropAndSettledSurface) {
  Do(WATER);
  const Mesh& mesh = MeshOfSet(WaterSurface());
  const float* centre = mesh.vertices + 3 * 210;
  float t = 0.0f;
  for (int n = 1; n <= 125; ++n) {
    Step();
    t += 0.001f;
    // Displacement comes from the height before the step moved it: the drop's own value.
    ASSERT_FLOAT_EQ(centre[1], 30.0f * std::sin(50.0f * t) * (1.0f - t) - 20.0f) << n;
  }
  Step();
  EXPECT_FLOAT_EQ(centre[1], -20.0f);
  Step(10000);
  float most = 0;
  for (int i = 0; i < 400; ++i) {
    if (i != 210)
      most = std::max(most, std::fabs(WaterWaves()[i].velocity));  // the held centre's is never used
    EXPECT_NEAR(mesh.vertices[3 * i + 1], -20.0f, 0.05f) << i;
  }
  EXPECT_LT(most, 0.01f);
  EXPECT_FLOAT_EQ(centre[1], -20.0f);
  // A later surface starts from rest: the drop's time has passed.
  Do("FxOff(water3d)");
  Do(WATER);
  Step(3);
  for (int i = 0; i < 400; ++i) ASSERT_EQ(WaterWaves()[i].height, 0.0f);
}

TEST_F(SurfaceTest, WaterTouchPushesTheVertexBelowAndItsNeighbours) {
  struct Case {
    const char* at;                             // x, z
    std::vector<std::pair<int, float>> pushed;  // vertex index, velocity per unit of strength
  };
  // Steps of 10 along x from -95 and along z from 40.
  const Case cases[] = {
      {"-40,95", {{5 * 20 + 5, 10}, {5 * 20 + 6, 5}, {5 * 20 + 4, 5}, {6 * 20 + 5, 5}, {4 * 20 + 5, 5}}},
      {"-95,40", {{0, 10}, {1, 5}, {20, 5}}},       // corner: two neighbours inside
      {"95,230", {{399, 10}, {398, 5}, {379, 5}}},  // the far corner
      {"-104,45", {{0, 10}, {1, 5}, {20, 5}}},      // less than a step outside rounds to 0
      {"-106,45", {}},                              // more than a step outside
      {"50,300", {}},
      {"96,100",
       {{6 * 20 + 19, 10}, {6 * 20 + 18, 5}, {7 * 20 + 19, 5}, {5 * 20 + 19, 5}}},  // truncated to 19
      {"106,100", {}},
  };
  for (const Case& c : cases) {
    Do(WATER);
    Do(std::string("FxOn(water3dtouch,") + c.at + ",2)");
    std::vector<float> expected(400, 0.0f);
    for (const auto& [i, v] : c.pushed) expected[static_cast<size_t>(i)] = 2 * v;
    for (int i = 0; i < 400; ++i)
      ASSERT_EQ(WaterWaves()[i].velocity, expected[static_cast<size_t>(i)]) << c.at << " vertex " << i;
    Do("FxOff(water3dtouch)");
    Do("FxOff(water3d)");
  }
  // No water, or water of no width: nothing happens and nothing is reported.
  Do("FxOn(water3dtouch,0,0,5)");
  Do("FxOn(water3d,7,40,7,230,-20,sea.bmp,depth.bmp,0)");
  Do("FxOn(water3dtouch,7,100,5)");
  for (int i = 0; i < 400; ++i) ASSERT_EQ(WaterWaves()[i].velocity, 0.0f);
  EXPECT_TRUE(seen.empty()) << seen.front();
}

// A second on lets the first state go; with one instance in "global" and one
// in "other", switching "global"'s off keeps the state for "other", whose
// off frees it.
TEST_F(SurfaceTest, SecondOnReplacesTheStateAndTheLastOffFreesIt) {
  Do("CreateUniverse(other)");
  const int32_t blocks = StackHeapUsedCount();
  const std::vector<std::pair<std::string, std::string>> effects = {
      {"water3d", WATER},
      {"tuch3d", "FxOn(tuch3d,0,0,100,320,240,100,sea.bmp,1)"},
      {"blob", "FxOn(blob,0,0,80,sea.bmp,depth.bmp,0,3,1)"},
      {"texture", "FxOn(texture,flowwater,sea)"}};
  const int32_t sea = LoadTexture("sea.bmp");
  AddTextureRef(sea);
  for (const auto& [name, on] : effects) {
    const int32_t start = StackHeapUsedCount();
    Do(on);
    const int32_t once = StackHeapUsedCount();
    const int32_t slots = pd3dState.textureCount;
    Do("SelectUniverse(other)");
    Do(on);
    EXPECT_EQ(StackHeapUsedCount(), once + 1) << name;  // one more instance record, nothing else
    // The replaced state's textures go first, and the loads again take their slots.
    EXPECT_EQ(pd3dState.textureCount, slots) << name;
    Do("SelectUniverse(global)");
    DrawOverPattern(4);
    Step();
    Do("FxOff(" + name + ")");
    EXPECT_EQ(StackHeapUsedCount(), once) << name;  // the state lives on for "other"
    Step();
    Do("SelectUniverse(other)");
    Do("FxOff(" + name + ")");
    Do("SelectUniverse(global)");
    EXPECT_EQ(StackHeapUsedCount(), start) << name;
    EXPECT_TRUE(seen.empty()) << name << ": " << seen.front();
  }
  EXPECT_EQ(pd3dState.textures[sea].width, 64);
  EXPECT_EQ(pd3dState.textures[sea].references, 1);
  ReleaseTexture(sea);
  EXPECT_EQ(StackHeapUsedCount(), blocks);
  EXPECT_EQ(WaterSurface(), nullptr);
  EXPECT_EQ(TuchSurface(), nullptr);
  EXPECT_EQ(blobState.fieldValues, nullptr);
}

TEST_F(SurfaceTest, TuchPlanesKindsAndRefusals) {
  struct Case {
    const char* corners;
    int axis;  // the plane's normal axis
    float base;
  };
  const Case cases[] = {
      {"0,0,100,320,240,100", 2, 100}, {"0,5,0,100,5,100", 1, 5}, {"5,0,0,5,100,100", 0, 5}};
  int32_t slot = 0;
  for (const Case& c : cases) {
    Do(std::string("FxOn(tuch3d,") + c.corners + ",sea.bmp,0)");
    ASSERT_NE(TuchSurface(), nullptr) << c.corners;
    const Mesh& mesh = MeshOfSet(TuchSurface());
    ASSERT_EQ(mesh.faceCount, 162);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(mesh.vertices[3 * i + c.axis], c.base) << c.corners;
    // The slot is made once and used again by every later sheet.
    if (!slot) slot = TuchTexture();
    EXPECT_EQ(TuchTexture(), slot);
    EXPECT_STREQ(pd3dState.textures[slot].name, "$tuch$");
    EXPECT_EQ(mesh.faces[0].texture, slot);
    EXPECT_EQ(mesh.faces[0].flags, 0x1001u);
    Do("FxOff(tuch3d)");
    EXPECT_EQ(pd3dState.textures[slot].pixels, nullptr);
    // The emptied slot stays the sheet's: a texture loaded meanwhile goes elsewhere.
    const int32_t other = LoadTexture("sea.bmp");
    EXPECT_GT(other, 0);
    EXPECT_NE(other, slot);
    FreeTexture(other);
  }
  // Kinds 1 and 2: the texture added, the edges glowing.
  Do("FxOn(tuch3d,0,5,0,100,5,100,sea.bmp,1)");
  const int32_t second = MeshOfSet(TuchSurface()).faces[0].secondTexture;
  EXPECT_EQ(MeshOfSet(TuchSurface()).faces[0].flags, 0x21201u);
  EXPECT_EQ(pd3dState.textures[second].references, 162);
  Do("FxOff(tuch3d)");
  EXPECT_EQ(pd3dState.textures[second].pixels, nullptr);
  Do("FxOn(tuch3d,0,5,0,100,5,100,sea.bmp,2)");
  EXPECT_EQ(MeshOfSet(TuchSurface()).faces[0].flags, 0x3001u);
  EXPECT_EQ(MeshOfSet(TuchSurface()).faces[0].secondTexture, 0);
  Do("FxOff(tuch3d)");

  // Refused set-ups say so on the standard output only; the sheet is then absent.
  for (const char* on :
       {"FxOn(tuch3d,0,0,0,10,10,10,sea.bmp,0)", "FxOn(tuch3d,0,0,100,320,240,100,sea.bmp,3)"}) {
    testing::internal::CaptureStdout();
    Do(on);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "- can't init tuch in fx 'tuch3d'!\n") << on;
    EXPECT_EQ(TuchSurface(), nullptr);
    Step();
    DrawOverPattern(2);
    Do("FxOff(tuch3d)");
  }
  EXPECT_TRUE(seen.empty()) << seen.front();
  EXPECT_EQ(TuchTexture(), slot);
}

TEST_F(SurfaceTest, TuchBorderHoldsAndTheCentreFollowsThePhase) {
  Do("FxOn(tuch3d,-50,-40,100,50,40,100,sea.bmp,0)");
  const Mesh& mesh = MeshOfSet(TuchSurface());
  float p = 0.0f;
  float far = 0.0f;
  for (int n = 0; n < 300; ++n) {
    Step();
    p += 0.03f;
    ASSERT_FLOAT_EQ(mesh.vertices[3 * 55 + 2], 6.0f * std::sin(3.0f * p) + 100.0f) << n;
    for (int r = 0; r < 10; ++r)
      for (int c = 0; c < 10; ++c) {
        const float z = mesh.vertices[3 * (r * 10 + c) + 2];
        if (r == 0 || c == 0 || r == 9 || c == 9)
          ASSERT_EQ(z, 100.0f) << r << "," << c;
        else
          far = std::max(far, std::fabs(z - 100.0f));
      }
  }
  EXPECT_GT(far, 0.5f);  // the ripples reach beyond the centre
  // Texture coordinates: the rest positions projected into the 320 x 240 picture.
  DrawOverPattern(3);
  const Face& face = mesh.faces[0];
  for (int v = 0; v < 3; ++v) {
    const int32_t i = face.vertexIndex[v];
    const float x = -50 + (i % 10) * 100.0f / 9, y = -40 + (i / 10) * 80.0f / 9;
    EXPECT_NEAR(face.column[v], x * 160 / 100 + 160, 1e-3) << v;
    EXPECT_NEAR(face.row[v], 120 - y * 160 / 100, 1e-3) << v;
  }
  Do("FxOff(tuch3d)");
}

class TextureFxTest : public SurfaceTest {
 protected:
  int32_t texture = 0;
  void SetUp() override {
    SurfaceTest::SetUp();
    texture = LoadTexture("sea.bmp");
    ASSERT_GT(texture, 0);
    AddTextureRef(texture);
  }
  TextureSlot& Slot() { return pd3dState.textures[texture]; }
};

TEST_F(TextureFxTest, FlowWaterAndTheTextureGivenBack) {
  const TextureSlot before = Slot();
  const int32_t blocks = StackHeapUsedCount();
  Do("FxOn(texture,flowwater,sea)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  ASSERT_EQ(Slot().width, 32);
  ASSERT_EQ(Slot().height, 32);
  EXPECT_EQ(Slot().references, 1000000);
  for (int i = 0; i < 1024; ++i) ASSERT_LT(Slot().pixels[i], 256u);
  // One frame: the in-place mean over the wrapped picture, then the 100 touches.
  std::vector<uint32_t> t(Slot().pixels, Slot().pixels + 1024);
  const uint32_t random = pd3dState.randomState;
  DrawOverPattern(1);
  const uint32_t after = pd3dState.randomState;
  pd3dState.randomState = random;
  for (int i = 0; i < 1024; ++i)
    t[static_cast<size_t>(i)] =
        (t[static_cast<size_t>(i)] + t[static_cast<size_t>((i + 1) % 1024)] +
         t[static_cast<size_t>((i + 32) % 1024)] + t[static_cast<size_t>((i + 992) % 1024)]) /
        4;
  for (int n = 0; n < 100; ++n) {
    uint32_t& k = t[static_cast<size_t>(RandomBelow(1024))];
    k = n % 2 ? (k < 10 ? 0 : k - 10) : std::min(255u, k + 20);
  }
  EXPECT_EQ(pd3dState.randomState, after);
  EXPECT_EQ(std::vector<uint32_t>(Slot().pixels, Slot().pixels + 1024), t);

  AddTextureRef(texture);  // taken and released while the effect holds the slot
  AddTextureRef(texture);
  ReleaseTexture(texture);
  Do("FxOff(texture)");
  EXPECT_EQ(Slot().pixels, before.pixels);
  EXPECT_EQ(Slot().width, 64);
  EXPECT_EQ(Slot().height, 64);
  EXPECT_EQ(Slot().texelBytes, 4);
  EXPECT_EQ(Slot().references, before.references + 1);
  EXPECT_EQ(StackHeapUsedCount(), blocks);
  // Released down to nothing meanwhile: the slot is freed at the end.
  Do("FxOn(texture,flowwater,sea)");
  ReleaseTexture(texture);
  ReleaseTexture(texture);
  Do("FxOff(texture)");
  EXPECT_EQ(Slot().pixels, nullptr);
  EXPECT_EQ(StackHeapUsedCount(), blocks - 1);
}

TEST_F(TextureFxTest, Refusals) {
  ExpectRefusals({{"FxOn(texture,dummy,sea)", "Fx 'dummy' unknown in FX 'texture'!"},
                  {"FxOn(texture,Flowwater,sea)", "Fx 'Flowwater' unknown in FX 'texture'!"},
                  {"FxOn(texture,flowwater,nothing)", "Texture 'nothing' not found in FX 'texture'!"},
                  {"FxOn(texture,flowwater)", "Wrong number of arguments in FX 'texture'"}});
  EXPECT_EQ(Slot().width, 64);
}

TEST_F(SurfaceTest, BlobStepsItsClockAndRefusesFaceKind4) {
  const int32_t blocks = StackHeapUsedCount();
  Do("FxOn(blob,0,0,80,sea.bmp,depth.bmp,2,3,2.5)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  const float clock = blobState.clock;
  Step(4);
  EXPECT_FLOAT_EQ(blobState.clock, clock + 12 * 2.5f * 0.02f);
  DrawOverPattern(1);
  Do("FxOff(blob)");
  EXPECT_EQ(StackHeapUsedCount(), blocks);
  ExpectRefusals({{"FxOn(blob,0,0,80,sea.bmp,depth.bmp,4,3,1)", "- error allocating blob in FX 'blob'!"},
                  {"FxOn(blob,0,0,80,sea.bmp,depth.bmp,4,3)", "Wrong number of arguments in FX 'blob'"}});
}

TEST_F(SurfaceTest, CheckModeNamesMissingFilesAndBadSettings) {
  const std::vector<std::string> all = Check(
      "FxOn(water3d,0,0,10,10,0,sea.bmp,nomap.bmp,0)\n"
      "FxOn(water3d,0,0,10,10,0,nosea.bmp,depth.bmp,3)\n"
      "FxOn(blob,0,0,80,sea.bmp,nomap.bmp,4,3,1)\n"
      "FxOn(tuch3d,0,5,0,100,5,100,nosea.bmp,1)\n"
      "FxOn(tuch3d,0,5,0,100,5,100,nosea.bmp,0)\n"
      "FxOn(texture,dummy,sea)\n"
      "FxOff(water3d) FxOff(blob) FxOff(tuch3d) FxOff(texture) Terminate()\n");
  // Each line without the command's text, which check mode repeats.
  std::vector<std::string> lines;
  for (const std::string& line : all) {
    const size_t colon = line.find("): ");
    lines.push_back(colon == std::string::npos ? line
                                               : line.substr(0, line.find("FxOn")) + line.substr(colon + 3));
  }
  const std::vector<std::string> expected = {
      "test.scr:1: File 'nomap.bmp' not found on disk or in the archive!",
      "test.scr:2: File 'nosea.bmp' not found on disk or in the archive!",
      "test.scr:2: Unknown mode in fx 'water3d'",
      "test.scr:3: - error allocating blob in FX 'blob'! (face kind 4 is not 0 to 3)",
      "test.scr:3: File 'nomap.bmp' not found on disk or in the archive!",
      "test.scr:4: File 'nosea.bmp' not found on disk or in the archive!",
      "test.scr:6: Fx 'dummy' unknown in FX 'texture'!",
      "test.scr:6: Texture 'sea' not found in FX 'texture'! (no LoadP3D of a set holding 'sea' runs before "
      "this "
      "point of the timeline)"};
  EXPECT_EQ(lines, expected);
}

// Golden frames: each surface over a background of stripes after a few steps.
class SurfaceGoldenTest : public SurfaceTest {
 protected:
  std::vector<uint32_t> DrawOverStripes() {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        frame[y * width + x] = ((x / 16 + y / 12) % 2 ? 0xC08030u : 0x204060u) + static_cast<uint32_t>(x / 4);
    DrawFrame();
    return std::vector<uint32_t>(frame, frame + width * height);
  }

  void Capture(const std::string& key, const std::vector<std::string>& commands, int steps) {
    for (const std::string& c : commands) Do(c);
    for (int i = 0; i < steps; ++i) {
      Step();
      if (i % 10 == 0) DrawOverStripes();
    }
    ASSERT_TRUE(seen.empty()) << seen.front();
    const std::vector<uint32_t> pixels = DrawOverStripes();
    ExpectGoldenFrame("surface_frames.txt", "surface_golden_", key, pixels, 320, 240);
  }
};

TEST_F(SurfaceGoldenTest, Water) { Capture("water3d_mode0", {WATER, "FxOn(water3dtouch,30,150,3)"}, 60); }

TEST_F(SurfaceGoldenTest, WaterMode1) {
  Capture("water3d_mode1",
          {"FxOn(water3d,-95,40,95,230,-20,sea.bmp,depth.bmp,1)", "FxOn(water3dtouch,-30,90,4)"}, 40);
}

TEST_F(SurfaceGoldenTest, Tuch) {
  Capture("tuch3d_kind0", {"FxOn(tuch3d,-60,-45,90,60,45,90,sea.bmp,0)"}, 50);
}

TEST_F(SurfaceGoldenTest, TuchKind1) {
  // The added texture is read as 128 x 128 texels.
  WriteBmp("glow.bmp", 128, 128,
           [](int32_t x, int32_t y) { return static_cast<uint32_t>(((x / 8 + y / 8) % 2) * 0x303030u); });
  Capture("tuch3d_kind1", {"FxOn(tuch3d,-60,-30,50,60,-30,150,glow.bmp,1)"}, 50);
}

TEST_F(SurfaceGoldenTest, Blob) {
  WriteBmp("skin.bmp", 128, 128,
           [](int32_t x, int32_t y) { return static_cast<uint32_t>((x ^ y) * 0x010203u); });
  Capture("blob_kind0", {"FxOn(blob,0,0,80,skin.bmp,depth.bmp,0,3,1)"}, 30);
}

TEST_F(SurfaceGoldenTest, BlobKind3) {
  Capture("blob_kind3", {"FxOn(blob,0,0,80,sea.bmp,depth.bmp,3,3,1)"}, 30);
}

TEST_F(SurfaceGoldenTest, FlowWaterOnACube) {
  P3dOutFile file;
  file.objects.emplace_back();
  FaceMaterial m;
  m.texture = "sea";
  m.width = m.height = 64;
  const float offset[3] = {0, 0, 60};
  AddShape(file.objects.back(), MakeCube(30), m, offset);
  WriteFile("cube.p3d", BuildP3d(file));
  Capture("texture_flowwater", {"LoadP3D(cube.p3d)", "ShowP3D(cube.p3d)", "FxOn(texture,flowwater,sea)"}, 20);
}

}  // namespace
