// Golden frames of a bone-deformed object: an upright strip carried by two
// segments (vertices given to the nearest one by bonwrite's description),
// at rest at time 0, bent and twisted by its animation and drawn by a script (LoadBon, LoadAnm,
// StartAnm, FeedAnm, the universe draw). Hashes in tests/golden/bone_frames.txt.

#include <fstream>
#include <string>

#include "bone_description.h"
#include "golden_frames.h"
#include "lib/camera_writer.h"
#include "model_build.h"
#include "script/bon_commands.h"
#include "script_fixture.h"

namespace {

class BoneGoldenTest : public ScriptFixture, public ::testing::WithParamInterface<int> {};

TEST_P(BoneGoldenTest, TheBentStripMatchesItsHash) {
  const int time = GetParam();
  WriteBmp("checker.bmp", 64, 64,
           [](int32_t x, int32_t y) { return ((x / 8 + y / 8) % 2) ? 0xE0C020u : 0x2040A0u; });
  StartScript(320, 240);
  BoneRegistryReset();
  RegisterBonCommands();

  // A strip 16 wide and 48 tall in the plane z = 0, facing the camera.
  const ShapeMesh strip = MakeUprightGrid(16, 48, 4, 12, 0.0f);
  FaceMaterial material;
  material.texture = "checker";
  material.width = material.height = 64;
  P3dOutFile file;
  file.objects.emplace_back();
  AddShape(file.objects.back(), strip, material);
  WriteFile("strip.p3d", BuildP3d(file));
  const float camera[6] = {0, 0, 60, 0, 0, 0};
  WriteFile("strip.cam", BuildCamera(camera));

  std::ofstream("strip.txt")
      << "model strip.p3d\n"
         "bone base 0 -24 0\n"
         "bone knee 0 0 0\n"
         "bone tip 0 24 0\n"
         "pair base knee auto\n"
         "pair knee tip auto\n"
         "times 0 10\n"
         "key knee 0 0 0 0\n"
         "key knee 10 -3 -1 -2\n"
         "key tip 0 0 24 0\n"
         "key tip 10 14 16 -6\n"
         "# up towards the camera (-z) at rest, turned by 0.6 and raised by 0.2 at the end\n"
         "angle knee tip 0 -1.5707964 0\n"
         "angle knee tip 10 -0.9707964 0.2\n";
  BoneDescription bones;
  std::string error;
  ASSERT_TRUE(ReadBoneDescription("strip.txt", &bones, &error)) << error;
  WriteFile("strip.bon", BuildBon(bones.bon));
  WriteFile("strip.anm", BuildAnm(bones.anm));

  Run("LoadP3D(strip.p3d) ShowP3D(strip.p3d) SetCam(strip.cam) LoadBon(strip.bon, strip.p3d) "
      "LoadAnm(strip.anm, strip.bon) StartAnm(strip.anm, 1) FeedAnm(strip.anm, " +
      std::to_string(time) + ")");
  ASSERT_TRUE(seen.empty()) << seen.front();
  DrawOver(0x101010);
  ASSERT_TRUE(seen.empty()) << seen.front();
  const std::vector<uint32_t> pixels(frame, frame + width * height);
  ExpectGoldenFrame("bone_frames.txt", "bone_golden_", "bent_strip_t" + std::to_string(time) + "_320x240",
                    pixels, width, height);
}

INSTANTIATE_TEST_SUITE_P(Times, BoneGoldenTest, ::testing::Values(0, 5, 10));

}  // namespace
