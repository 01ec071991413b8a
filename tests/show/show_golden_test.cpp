// Golden captures of the bundled show, played from its data.vm: frames at
// fixed music times (the title, the hall flight, the tentacle beside the
// orrery, light and shadow, the screen cube, the world map under its lamp)
// and the opening seconds of its sound, at 320 x 240 and 640 x 480. Hashes in tests/golden/show_frames.txt;
// a frame that differs is kept as a PNG in the build folder.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "golden_frames.h"
#include "shell/run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr double SECONDS[] = {12, 25, 41, 55, 72, 105};
constexpr double SOUND_SECONDS = 10;

struct Size {
  int width, height;
};

std::string SizeName(const Size& size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::vector<uint32_t> ReadFrame(const fs::path& path, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) ||
      static_cast<int>(image.width) != width || static_cast<int>(image.height) != height)
    return {};
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
  return pixels;
}

class ShowGoldenTest : public ::testing::TestWithParam<Size> {};

TEST_P(ShowGoldenTest, FramesAtMusicTimesAndTheOpeningSoundMatchTheirHashes) {
  const Size size = GetParam();
  const fs::path show = fs::path(VELMORA_BINARY_DIR) / "demo-vm";
  ASSERT_TRUE(fs::exists(show / "data.vm")) << "the show's archive is built with the project";
  const fs::path dir = fs::path(VELMORA_BINARY_DIR) / "tests/show" / SizeName(size);
  fs::remove_all(dir);
  fs::create_directories(dir);

  // No ffmpeg on the path: frames and sound only, no video to wait for.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", "/nonexistent", 1);
  const ProgramResult run = RunProgram(show, "--capture '" + (dir / "out").string() + "' --seconds " +
                                                 std::to_string(SECONDS[std::size(SECONDS) - 1] + 0.1) +
                                                 " --size " + SizeName(size));
  setenv("PATH", path.c_str(), 1);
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

INSTANTIATE_TEST_SUITE_P(Sizes, ShowGoldenTest, ::testing::Values(Size{320, 240}, Size{640, 480}),
                         [](const ::testing::TestParamInfo<Size>& info) { return SizeName(info.param); });

// The whole show from the plain build folder (files read one by one, not from
// the archive) at the largest size: it must play to its end, so a heap that
// leaves no room for a later part fails here and not only on a viewer's screen.
TEST(ShowPlainFolderTest, PlaysToItsEndAt640x480) {
  const fs::path demo = fs::path(VELMORA_BINARY_DIR) / "demo";
  ASSERT_TRUE(fs::exists(demo / "test.scr")) << "the show's files are built with the project";
  const fs::path dir = fs::path(VELMORA_BINARY_DIR) / "tests/show/plain_640x480";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string json;
  const ProgramResult run =
      RunProgramSplit(dir, "-C '" + demo.string() + "' --bench --size 640x480 --json", &json);
  ASSERT_EQ(run.status, 0) << run.output;
  const size_t at = json.find("\"showSeconds\":");
  ASSERT_NE(at, std::string::npos) << json;
  // The song runs about 156 s; a show stopped by an error ends far sooner.
  EXPECT_GT(std::atof(json.c_str() + at + 14), 150.0) << json;
}

}  // namespace
