// Golden frames of a camera flight around an animated hierarchy at 320 x 240:
// a turning cube carries an orbiting sphere, which carries a spinning cube,
// over a resting floor; a PKF path circles the scene looking at its centre.
// The script loads, shows and starts both; the frames after 0, 30, 60, 100
// and 150 fixed steps are compared with tests/golden/animation_frames.txt.
// A frame that differs is written as a PNG next to the build;
// VELMORA_UPDATE_GOLDEN=1 rewrites the stored hashes instead.

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

#include "lib/pkf_writer.h"
#include "model_build.h"
#include "platform/offline/png_writer.h"
#include "script/p3d_play_commands.h"
#include "script/pkf_commands.h"
#include "script_fixture.h"

namespace {

const std::string GOLDEN_FILE = std::string(VELMORA_SOURCE_DIR) + "/tests/golden/animation_frames.txt";
constexpr float TURN = 6.2831853f;

uint64_t HashFrame(const uint32_t* frame, int count) {
  uint64_t h = 1469598103934665603ull;
  for (int k = 0; k < count; ++k)
    for (int i = 0; i < 4; ++i) {
      h ^= (frame[k] >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  return h;
}

// Tracks of K keys: x, y, z, a, b, c, duration per key.
void SetTracks(P3dOutObject& o, std::initializer_list<std::array<float, 7>> keys, int32_t parent) {
  o.keyCount = static_cast<int32_t>(keys.size());
  o.linkWord = 0x42420000u | (parent >= 0 ? static_cast<uint32_t>(parent) : 0x4242u);
  for (int channel = 0; channel < 7; ++channel)
    for (const auto& k : keys) o.keyArrays.push_back(k[static_cast<size_t>(channel)]);
}

P3dOutFile Hierarchy() {
  P3dOutFile file;
  file.objects.resize(4);
  AddShape(file.objects[0], MakeCube(16), SquareMaterial("checker", 64));
  SetTracks(file.objects[0],
            {{0, 0, 0, 0, 0, 0, 0}, {0, 6, 0, 0, TURN / 2, 0, 15}, {0, 0, 0, 0, TURN, 0, 15}}, -1);
  AddShape(file.objects[1], MakeSphere(7, 16, 8), SquareMaterial("ramp", 128));
  SetTracks(file.objects[1], {{28, 0, 0, 0, 0, 0, 0}, {28, 8, 0, 0, 0, TURN, 30}}, 0);
  AddShape(file.objects[2], MakeCube(5), SquareMaterial("checker", 64));
  SetTracks(file.objects[2], {{0, 12, 0, 0, 0, 0, 0}, {0, 12, 0, 3 * TURN, TURN, 0, 30}}, 1);
  const float below[3] = {0, -20, 0};
  AddShape(file.objects[3], MakeGrid(160, 160, 8, 8), SquareMaterial("checker", 64), below);
  return file;
}

// Half a circle of radius 70 from height 30 down to 10 around the centre, looking at it.
PkfOutFile Flight() {
  PkfOutFile file;
  for (int i = 0; i <= 4; ++i) {
    const float angle = -TURN / 4 + i * TURN / 8;
    file.position.values[0].push_back(70 * std::sin(angle));
    file.position.values[1].push_back(30.0f - 5 * i);
    file.position.values[2].push_back(-70 * std::cos(angle));
    file.position.durations.push_back(i == 0 ? 0.0f : 7.5f);
  }
  file.target.values[0] = {0.0f};
  file.target.values[1] = {0.0f};
  file.target.values[2] = {0.0f};
  file.target.durations = {0.0f};
  file.target.roll = {0.0f};
  return file;
}

class AnimationGoldenTest : public ScriptFixture {};

TEST_F(AnimationGoldenTest, FlightAroundAHierarchyMatchesItsHashes) {
  constexpr int W = 320, H = 240;
  WriteBmp("checker.bmp", 64, 64,
           [](int32_t x, int32_t y) { return ((x / 8 + y / 8) % 2) ? 0xE0C020u : 0x2040A0u; });
  WriteBmp("ramp.bmp", 128, 128, [](int32_t x, int32_t y) {
    return static_cast<uint32_t>((x * 2) | (y * 2) << 8 | ((x + y) & 0xFF) << 16);
  });
  StartScript(W, H);
  PkfRegistryReset();
  RegisterPkfCommands();
  RegisterP3dPlayCommands();
  WriteFile("scene.p3d", BuildP3d(Hierarchy()));
  WriteFile("flight.pkf", BuildPkf(Flight()));
  Run("LoadP3D(scene.p3d) ShowP3D(scene.p3d) StartP3D(scene.p3d, 1) LoadPKF(flight.pkf) StartPKF(flight.pkf, "
      "1)");
  ASSERT_TRUE(seen.empty()) << seen.front();

  std::map<std::string, std::string> golden;
  {
    std::ifstream in(GOLDEN_FILE);
    for (std::string key, hash; in >> key >> hash;) golden[key] = hash;
  }
  const bool update = std::getenv("VELMORA_UPDATE_GOLDEN") != nullptr;
  int step = 0;
  for (int shot : {0, 30, 60, 100, 150}) {
    for (; step < shot; ++step) StepUniverses();
    DrawOver(0x101010);
    ASSERT_TRUE(seen.empty()) << seen.front();
    char hash[24];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(HashFrame(frame, W * H)));
    const std::string key = "hierarchy_flight_320x240_step" + std::to_string(shot);
    if (update) golden[key] = hash;
    if (golden[key] != hash || update) {
      const std::string png = std::string(VELMORA_BINARY_DIR) + "/animation_golden_" + key + ".png";
      WritePng(png.c_str(), frame, W, H, W * 4);
      EXPECT_EQ(golden[key], hash) << "frame written to " << png;
    }
  }
  if (update) {
    std::ofstream out(GOLDEN_FILE);
    for (const auto& [key, hash] : golden) out << key << ' ' << hash << '\n';
  }
}

}  // namespace
