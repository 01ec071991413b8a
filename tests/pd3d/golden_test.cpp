// Golden frames: small scenes loaded, shown and drawn by a script (LoadP3D,
// ShowP3D, SetCam, the universe draw) at two frame sizes, compared with the
// hashes in tests/golden/pd3d_frames.txt (tests/golden_frames.h).

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "golden_frames.h"
#include "lib/camera_writer.h"
#include "model_build.h"
#include "pd3d/matrix.h"
#include "script_fixture.h"

namespace {

// A scene is a builder that appends objects to a model file in memory, plus a turn. The turn is
// worked into the vertices before the file is written, so one camera file serves all scenes. The
// fixture generates the textures under the names the builders' materials use, and the test then
// drives the engine by script and hands the finished pixels to the hash comparison. A change to a
// shape, a texture formula or an angle therefore changes the picture and calls for new hashes.
struct Scene {
  const char* name;
  void (*build)(P3dOutFile& file);
  float angles[3];  // the objects' turn (a, b, c) about their origin, 60 units in front of the camera
};

// How gtest names the case in test lists (instead of its bytes).
void PrintTo(const Scene& c, std::ostream* os) { *os << c.name; }

// Turns every vertex of the file as an object transform with the angles would.
void TurnObjects(P3dOutFile& file, const float* angles) {
  // The matrices are state shared by these calls: the view is set first, with zero position and
  // angles, and ObjectTransform then supplies the turn that TransformPoint applies.
  BuildViewMatrix(0, 0, 0, 0, 0, 0);
  ObjectTransform(0, 0, 0, angles[0], angles[1], angles[2]);
  for (P3dOutObject& o : file.objects)
    for (size_t i = 0; i < o.vertices.size(); i += 3) {
      // TransformPoint writes its result over the vertex, so the input is a separate copy.
      const float p[3] = {o.vertices[i], o.vertices[i + 1], o.vertices[i + 2]};
      TransformPoint(&o.vertices[i], p);
    }
}

// The size is the side of the first texture, 64 for checker and 128 for ramp, and has to follow
// WriteTextures. It does not describe the second texture: bumps is 128 wide but is used here with
// size 64.
FaceMaterial Material(const char* texture, uint32_t flags, int32_t size = 64, const char* second = "") {
  return SquareMaterial(texture, size, flags, second);
}

void TexturedCube(P3dOutFile& file) {
  file.objects.emplace_back();
  AddShape(file.objects.back(), MakeCube(24), Material("checker", 0));
}

void EnvironmentTorus(P3dOutFile& file) {
  file.objects.emplace_back();
  AddShape(file.objects.back(), MakeTorus(16, 7, 32, 16), Material("ramp", 0x4, 128));
}

// Both objects get the same turn about the same origin, so the wall keeps its place relative to
// the sphere.
void OverlaySphere(P3dOutFile& file) {
  // A wall behind the sphere: the grid turned upright (its z becomes y) and facing the viewer.
  const ShapeMesh wall = MakeUprightGrid(80, 80, 4, 4, 20.0f);
  file.objects.emplace_back();
  AddShape(file.objects.back(), wall, Material("checker", 0));
  file.objects.emplace_back();
  AddShape(file.objects.back(), MakeSphere(14, 24, 12), Material("ramp", 0x8, 128));
}

void TwoTextureGrid(P3dOutFile& file) {
  file.objects.emplace_back();
  AddShape(file.objects.back(), MakeSphere(18, 24, 12), Material("checker", 0x200, 64, "bumps"));
}

const Scene SCENES[] = {
    {"textured_cube", TexturedCube, {0.5f, 0.7f, 0.1f}},
    {"environment_torus", EnvironmentTorus, {1.0f, 0.3f, 0.0f}},
    {"overlay_sphere", OverlaySphere, {0.0f, 0.2f, 0.0f}},
    {"two_texture_sphere", TwoTextureGrid, {0.3f, 0.5f, 0.0f}},
};

struct Size {
  int width, height;
};

// How gtest names the case in test lists (instead of its bytes).
void PrintTo(const Size& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class GoldenTest : public ScriptFixture, public ::testing::WithParamInterface<std::tuple<Scene, Size>> {
 protected:
  static void WriteTextures() {
    WriteBmp("checker.bmp", 64, 64,
             [](int32_t x, int32_t y) { return ((x / 8 + y / 8) % 2) ? 0xE0C020u : 0x2040A0u; });
    WriteBmp("ramp.bmp", 128, 128, [](int32_t x, int32_t y) {
      return static_cast<uint32_t>((x * 2) | (y * 2) << 8 | ((x + y) & 0xFF) << 16);
    });
    std::vector<unsigned char> bumps(128 * 128);
    for (int i = 0; i < 128 * 128; ++i)
      bumps[static_cast<size_t>(i)] = static_cast<unsigned char>((i % 128) ^ (i / 128));
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
    WriteFile("bumps.bmp", BuildBmp8(128, 128, bumps, palette));
  }
};

TEST_P(GoldenTest, FrameMatchesItsHash) {
  const auto [scene, size] = GetParam();
  WriteTextures();
  StartScript(size.width, size.height);
  P3dOutFile file;
  scene.build(file);
  TurnObjects(file, scene.angles);
  WriteFile("scene.p3d", BuildP3d(file));
  const float camera[6] = {0, 0, 60, 0, 0, 0};
  WriteFile("scene.cam", BuildCamera(camera));
  Run("LoadP3D(scene.p3d) ShowP3D(scene.p3d) SetCam(scene.cam)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  DrawOver(0x101010);
  ASSERT_TRUE(seen.empty()) << seen.front();
  const std::vector<uint32_t> pixels(frame, frame + size.width * size.height);

  const std::string key =
      std::string(scene.name) + "_" + std::to_string(size.width) + "x" + std::to_string(size.height);
  ExpectGoldenFrame("pd3d_frames.txt", "pd3d_golden_", key, pixels, size.width, size.height);
}

INSTANTIATE_TEST_SUITE_P(Scenes, GoldenTest,
                         ::testing::Combine(::testing::ValuesIn(SCENES),
                                            ::testing::Values(Size{320, 240}, Size{640, 480})),
                         [](const auto& info) {
                           const Size size = std::get<1>(info.param);
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::to_string(size.width);
                         });

}  // namespace
