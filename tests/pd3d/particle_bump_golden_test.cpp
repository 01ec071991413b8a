// Golden frames of the two simulated kinds at 320 x 240, compared with the
// hashes in tests/golden/particle_bump_frames.txt (tests/golden_frames.h):
// four particle fountains in front of a wall, partly behind a cube, after 80
// steps; and a tilted bump-mapped plate after 12 frames of the wandering light.

#include <cmath>

#include "golden_frames.h"
#include "model_build.h"
#include "pd3d/matrix.h"
#include "pd3d_fixture.h"
#include "shapes.h"

namespace {

constexpr int WIDTH = 320, HEIGHT = 240;

class ParticleBumpGoldenTest : public Pd3dFixture {
 protected:
  std::vector<uint32_t> frame = std::vector<uint32_t>(WIDTH * HEIGHT);

  static FaceMaterial Material(const char* texture, int32_t size, const char* second = "",
                               uint32_t flags = 0) {
    return {.texture = texture, .second = second, .flags = flags, .width = size, .height = size};
  }

  static P3dOutObject Fountain(int32_t kind, int32_t count, float x, float y, float z) {
    P3dOutObject o;
    o.kind = KIND_PARTICLE;
    o.mode = kind;
    o.strength = count;
    o.vectorA[0] = x;
    o.vectorA[1] = y;
    o.vectorA[2] = z;
    return o;
  }

  void Draw(pd3d_object& set) {
    std::fill(frame.begin(), frame.end(), 0x101010u);
    DrawFromOrigin(frame.data(), set);
  }

  void Expect(const std::string& key) {
    ExpectGoldenFrame("particle_bump_frames.txt", "particle_bump_golden_", key, frame, WIDTH, HEIGHT);
  }
};

TEST_F(ParticleBumpGoldenTest, ParticleScene) {
  StartEngine(WIDTH, HEIGHT);
  WriteBmp("checker.bmp", 64, 64,
           [](int32_t x, int32_t y) { return ((x / 8 + y / 8) % 2) ? 0x604830u : 0x203050u; });
  P3dOutFile file;
  // A wall facing the viewer (the grid turned upright) and a cube before it.
  const ShapeMesh wall = MakeUprightGrid(160, 120, 4, 4, 110.0f);
  file.objects.emplace_back();
  AddShape(file.objects.back(), wall, Material("checker", 64));
  const float cubeAt[3] = {18, -6, 52};
  file.objects.emplace_back();
  AddShape(file.objects.back(), MakeCube(14), Material("checker", 64), cubeAt);
  file.objects.push_back(Fountain(2, 600, -30, -45, 90));
  file.objects.push_back(Fountain(0, 400, 14, -8, 62));
  file.objects.push_back(Fountain(4, 500, -4, 12, 50));
  file.objects.push_back(Fountain(8, 400, 30, -30, 80));
  pd3d_object set{};
  ASSERT_EQ(Load(set, file), 1);
  for (int step = 0; step < 80; ++step) StepSet(&set, 0, false);
  Draw(set);
  Expect("particle_scene_320x240");
  EXPECT_EQ(FreeSet(&set), 1);
}

TEST_F(ParticleBumpGoldenTest, BumpMappedPlate) {
  StartEngine(WIDTH, HEIGHT);
  WriteBmp("tiles.bmp", 128, 128,
           [](int32_t x, int32_t y) { return ((x / 32 + y / 32) % 2) ? 0xE0B070u : 0x70A0E0u; });
  // Rings of height around the map's centre.
  std::vector<unsigned char> rings(128 * 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const float d = std::sqrt(static_cast<float>((x - 64) * (x - 64) + (y - 64) * (y - 64)));
      rings[static_cast<size_t>(y * 128 + x)] = static_cast<unsigned char>(128 + 100 * std::sin(d / 5));
    }
  std::vector<uint32_t> palette(256);
  for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
  WriteFile("rings.bmp", BuildBmp8(128, 128, rings, palette));

  P3dOutFile file;
  ShapeMesh plate = MakeGrid(70, 70, 4, 4);
  // Upright and turned a little about both axes.
  BuildViewMatrix(0, 0, 0, 0, 0, 0);
  ObjectTransform(0, 0, 70, 0.12f, 0.1f, 0);
  for (size_t i = 0; i < plate.vertices.size(); i += 3) {
    const float p[3] = {plate.vertices[i], plate.vertices[i + 2], 0};
    TransformPoint(&plate.vertices[i], p);
  }
  file.objects.emplace_back();
  AddShape(file.objects.back(), plate, Material("tiles", 128, "rings", FACE_BUMPED));
  P3dOutObject bump;
  bump.kind = KIND_BUMP;
  bump.target = 0;
  file.objects.push_back(bump);
  pd3d_object set{};
  ASSERT_EQ(Load(set, file), 1);
  for (int k = 0; k < 12; ++k) Draw(set);
  Expect("bump_plate_320x240");
  EXPECT_EQ(FreeSet(&set), 1);
}

}  // namespace
