// Golden captures of the bundled show, played from its data.vm: frames at
// fixed music times (the title, the hall flight, the tentacle beside the
// orrery, light and shadow, the screen cube, the world map under its lamp)
// and the opening seconds of its sound, at 320 x 240 and 640 x 480. Hashes in tests/golden/show_frames.txt;
// a frame that differs is kept as a PNG in the build folder.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "golden_frames.h"
#include "show_capture.h"

namespace {

namespace fs = std::filesystem;

constexpr double SECONDS[] = {8, 25, 41, 55, 72, 105};
constexpr double SOUND_SECONDS = 10;

class ShowGoldenTest : public ::testing::TestWithParam<ShowSize> {};

TEST_P(ShowGoldenTest, FramesAtMusicTimesAndTheOpeningSoundMatchTheirHashes) {
  const ShowSize size = GetParam();
  const fs::path show = fs::path(VELMORA_BINARY_DIR) / "demo-vm";
  ASSERT_TRUE(fs::exists(show / "data.vm")) << "the show's archive is built with the project";
  const fs::path dir = fs::path(VELMORA_BINARY_DIR) / "tests/show" / SizeName(size);
  fs::remove_all(dir);
  fs::create_directories(dir);

  const ProgramResult run =
      CaptureShow(dir, "--seconds " + std::to_string(SECONDS[std::size(SECONDS) - 1] + 0.1) + " --size " +
                           SizeName(size));
  ASSERT_EQ(run.status, 0) << run.output;

  for (double seconds : SECONDS) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", static_cast<int>(seconds * 50));
    const std::vector<uint32_t> pixels = ReadFrame(dir / "out" / name, size.width, size.height);
    ASSERT_FALSE(pixels.empty()) << name << " missing or not " << SizeName(size);
    ExpectGoldenFrame("show_frames.txt", "show_golden_",
                      "t" + std::to_string(static_cast<int>(seconds)) + "s_" + SizeName(size), pixels,
                      size.width, size.height);
  }

  std::ifstream in(dir / "out/audio.wav", std::ios::binary);
  const std::vector<unsigned char> wav((std::istreambuf_iterator<char>(in)), {});
  const size_t soundBytes = static_cast<size_t>(SOUND_SECONDS * 44100) * 4;  // 16-bit stereo
  ASSERT_GE(wav.size(), 44 + soundBytes);
  std::string stored, computed;
  EXPECT_TRUE(GoldenHashMatches("show_frames.txt", "sound_first_10s_" + SizeName(size),
                                HashBytes(wav.data() + 44, soundBytes), &stored, &computed))
      << "stored " << stored << ", now " << computed << " (sound in " << (dir / "out/audio.wav").string()
      << ")";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShowGoldenTest, ::testing::Values(ShowSize{320, 240}, ShowSize{640, 480}),
                         [](const ::testing::TestParamInfo<ShowSize>& info) { return SizeName(info.param); });

// The whole show at the largest size, from the plain build folder (files
// read one by one) and from its archive, whose heaps fragment differently: it
// must play to its end within the 20 MB StackHeap, so a heap that leaves no
// room for a later part fails here and not only on a viewer's screen, and end
// with nothing left in it.
class ShowHeapTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ShowHeapTest, PlaysToItsEndAt640x480) {
  const fs::path show = fs::path(VELMORA_BINARY_DIR) / GetParam();
  ASSERT_TRUE(fs::exists(show / "test.scr") || fs::exists(show / "data.vm"))
      << "the show's files are built with the project";
  const fs::path dir = fs::path(VELMORA_BINARY_DIR) / "tests/show" / (std::string(GetParam()) + "_640x480");
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string json;
  const ProgramResult run =
      RunProgramSplit(dir, "-C '" + show.string() + "' --bench --size 640x480 --json", &json);
  ASSERT_EQ(run.status, 0) << run.output;
  const size_t at = json.find("\"showSeconds\":");
  ASSERT_NE(at, std::string::npos) << json;
  // The song runs about 156 s; a show stopped by an error ends far sooner.
  EXPECT_GT(std::atof(json.c_str() + at + 14), 150.0) << json;
  const size_t heap = json.find("\"stackHeapHighWater\":");
  ASSERT_NE(heap, std::string::npos) << json;
  EXPECT_LT(std::atol(json.c_str() + heap + 21), 20L << 20) << json;
  // Played to its end, the show has given back every block it took.
  EXPECT_EQ(run.output.find("- still"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Folders, ShowHeapTest, ::testing::Values("demo", "demo-vm"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "demo" ? "PlainFolder" : "Archive";
                         });

}  // namespace
