// Golden frames of lit scenes at 320 x 240, compared with the hashes in
// tests/golden/lights_frames.txt (tests/golden_frames.h): a cube before a
// wall with a sun's lens flare; a torus casting texture-space shadows on a
// plate; a sphere lit through its light map by two lights; a torus and a
// floor under a z-shadow.

#include "golden_frames.h"
#include "model_build.h"
#include "pd3d/matrix.h"
#include "pd3d_fixture.h"
#include "shapes.h"

namespace {

constexpr int WIDTH = 320, HEIGHT = 240;

// Vertices turned by (a, b, c) about the origin, then moved by offset.
ShapeMesh Placed(ShapeMesh shape, float a, float b, float c, float x, float y, float z) {
  // A camera at zero makes the transform give world coordinates. The matrices are global, so this
  // call and ObjectTransform replace what was set before.
  BuildViewMatrix(0, 0, 0, 0, 0, 0);
  ObjectTransform(x, y, z, a, b, c);
  for (size_t i = 0; i < shape.vertices.size(); i += 3) {
    // A copy, since the result is written over the vertex it is computed from.
    const float p[3] = {shape.vertices[i], shape.vertices[i + 1], shape.vertices[i + 2]};
    TransformPoint(&shape.vertices[i], p);
  }
  return shape;
}

P3dOutObject Model(const ShapeMesh& shape, const FaceMaterial& material) {
  P3dOutObject o;
  AddShape(o, shape, material);
  return o;
}

// The position goes into vectorA; for KIND_ZSHADOW that field is the scene's shift, which is the
// light's position with its signs changed.
P3dOutObject Light(int32_t kind, float x, float y, float z) {
  P3dOutObject o;
  o.kind = kind;
  o.vectorA[0] = x, o.vectorA[1] = y, o.vectorA[2] = z;
  return o;
}

P3dOutFile FlareScene() {
  P3dOutFile file;
  file.objects.push_back(
      Model(Placed(MakeGrid(240, 240, 4, 4), -1.5708f, 0, 0, 0, 0, 160), SquareMaterial("checker", 64, 0)));
  file.objects.push_back(
      Model(Placed(MakeCube(20), 0.5f, 0.7f, 0, 10, -10, 70), SquareMaterial("checker", 64, 0)));
  file.objects.push_back(Light(KIND_SUN, -60, 40, 140));
  return file;
}

P3dOutFile TextureShadowScene() {
  P3dOutFile file;
  file.objects.push_back(Model(Placed(MakeGrid(120, 120, 2, 2), -1.2f, 0, 0, 0, -10, 100),
                               SquareMaterial("tiles", 128, FACE_SHADOW_RECEIVER)));
  file.objects.push_back(Model(Placed(MakeTorus(14, 5, 16, 8), 0.4f, 0.3f, 0, 0, 5, 70),
                               SquareMaterial("checker", 64, FACE_SHADOW_CASTER)));
  file.objects.push_back(Light(KIND_SUN, 20, 60, 20));
  return file;
}

P3dOutFile LightMapScene() {
  P3dOutFile file;
  file.objects.push_back(Model(Placed(MakeSphere(30, 24, 12), 0.3f, 0.5f, 0, 0, 0, 90),
                               SquareMaterial("checker", 64, FACE_TWO_TEXTURES | FACE_EXCLUDED, "glow")));
  // Targets are object indices: the first light names the sphere, object 0, and the second names
  // the first light, object 1, which makes the two-light map. An object inserted before them would
  // shift both.
  P3dOutObject first = Light(KIND_SHADOW, -20, 20, 60);
  first.mode = 3, first.factor = 2, first.target = 0;
  P3dOutObject second = Light(KIND_SHADOW, 30, -10, 60);
  second.mode = 3, second.factor = 2, second.target = 1;
  file.objects.push_back(first);
  file.objects.push_back(second);
  return file;
}

P3dOutFile ZShadowScene() {
  P3dOutFile file;
  file.objects.push_back(Model(Placed(MakeGrid(160, 160, 4, 4), 0, 0, 0, 0, -25, 100),
                               SquareMaterial("tiles", 128, FACE_ZSHADOW)));
  file.objects.push_back(Model(Placed(MakeTorus(14, 5, 16, 8), 1.2f, 0.3f, 0, 0, 0, 90),
                               SquareMaterial("checker", 64, FACE_ZSHADOW)));
  // The scene moved by (10, -100, -90) and turned: the light 100 above the torus, looking down.
  P3dOutObject light = Light(KIND_ZSHADOW, 10, -100, -90);
  light.vectorB[0] = -1.5708f;
  light.factor = 1;
  file.objects.push_back(light);
  return file;
}

struct Scene {
  const char* name;
  // A function, so that the scene is built inside the test, after StartEngine.
  P3dOutFile (*build)();
};

// How gtest names the case in test lists (instead of its bytes).
void PrintTo(const Scene& c, std::ostream* os) { *os << c.name; }

const Scene SCENES[] = {
    {"flare_320x240", FlareScene},
    {"texture_shadow_320x240", TextureShadowScene},
    {"light_map_320x240", LightMapScene},
    {"zshadow_320x240", ZShadowScene},
};

class LightsGoldenTest : public Pd3dFixture, public ::testing::WithParamInterface<Scene> {};

TEST_P(LightsGoldenTest, FrameMatchesItsHash) {
  StartEngine(WIDTH, HEIGHT);
  WriteBmp("checker.bmp", 64, 64,
           [](int32_t x, int32_t y) { return ((x / 8 + y / 8) % 2) ? 0xC0A060u : 0x305080u; });
  WriteBmp("tiles.bmp", 128, 128,
           [](int32_t x, int32_t y) { return ((x / 16 + y / 16) % 2) ? 0xD0D0C0u : 0x8090A0u; });
  std::vector<unsigned char> glow(128 * 128);
  for (int r = 0; r < 128; ++r)
    for (int c = 0; c < 128; ++c)
      glow[static_cast<size_t>(r * 128 + c)] =
          static_cast<unsigned char>(r + c > 255 ? 0 : (255 - (r + c)) / 2);
  std::vector<uint32_t> palette(256);
  for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
  WriteFile("glow.bmp", BuildBmp8(128, 128, glow, palette));

  pd3d_object set{};
  ASSERT_EQ(Load(set, GetParam().build()), 1);
  std::vector<uint32_t> frame(WIDTH * HEIGHT, 0x101010u);
  DrawFromOrigin(frame.data(), set);
  ExpectGoldenFrame("lights_frames.txt", "lights_golden_", GetParam().name, frame, WIDTH, HEIGHT);
  EXPECT_EQ(FreeSet(&set), 1);
  Pd3dShutdown();
}

INSTANTIATE_TEST_SUITE_P(Scenes, LightsGoldenTest, ::testing::ValuesIn(SCENES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
