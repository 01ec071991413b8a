// velmora --new DIR: the show it writes passes the check and plays: its cube
// turns in front of the camera, out of black and back; a folder holding a
// test.scr is refused and left as it was. Frames at two music times are golden
// (tests/golden/new_show_frames.txt).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "golden_frames.h"
#include "show_capture.h"

namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, so a missing script fails the comparison
// with its text below.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts every pixel that is not pure black, however dim: 0x000001 counts as much as white.
int LitPixels(const std::vector<uint32_t>& pixels) {
  int lit = 0;
  for (uint32_t p : pixels) lit += p != 0;
  return lit;
}

int64_t Brightness(const std::vector<uint32_t>& pixels) {
  int64_t sum = 0;
  for (uint32_t p : pixels) sum += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
  return sum;
}

TEST(NewShowTest, WritesAShowThatPassesTheCheckAndPlays) {
  const fs::path dir = fs::path(VELMORA_BINARY_DIR) / "tests/show/new_show";
  // Leftovers must go first: a test.scr from an earlier run would make --new refuse, and old
  // frames could stand in for new ones.
  fs::remove_all(dir);
  fs::create_directories(dir);
  ProgramResult made = RunProgram(dir, "--new show");
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_NE(made.output.find("velmora: wrote a new show of 8 files into show"), std::string::npos)
      << made.output;
  for (const char* name : {"test.scr", "lens.bmp", "zs_mask.bmp", "cube.p3d", "song.mid", "bank.ins"})
    EXPECT_TRUE(fs::exists(dir / "show" / name)) << name;

  std::string out;
  const ProgramResult check = RunProgramSplit(dir / "show", "--check", &out);
  EXPECT_EQ(check.status, 0) << out << check.output;
  EXPECT_EQ(out, "");

  // Run from inside the new show, so the relative "out" lands in show/out, where the frames are
  // read below.
  const ProgramResult run = RunProgram(dir / "show", "--capture out --no-video --size 320x240");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("unfreed"), std::string::npos) << run.output;  // the script lets go of all
  std::vector<std::vector<uint32_t>> frames;
  // At 50 frames a second, frame 150 is 3 s into the music and frame 300 is 6 s.
  for (int frame : {1, 150, 300}) {
    char name[32];
    std::snprintf(name, sizeof name, "out/frame_%06d.png", frame);
    frames.push_back(ReadFrame(dir / "show" / name, 320, 240));
    ASSERT_FALSE(frames.back().empty()) << name;
  }
  // The first frame must hold under a twentieth of the brightness at 3 s; the strict comparison
  // also fails when both are black.
  EXPECT_LT(Brightness(frames[0]) * 20, Brightness(frames[1])) << "the show fades in from black";
  // A twentieth of the picture is 3840 pixels.
  EXPECT_GT(LitPixels(frames[1]), 320 * 240 / 20) << "the cube is in view at 3 s";
  EXPECT_NE(frames[1], frames[2]) << "the cube turns";
  ExpectGoldenFrame("new_show_frames.txt", "new_show_", "t3s_320x240", frames[1], 320, 240);
  ExpectGoldenFrame("new_show_frames.txt", "new_show_", "t6s_320x240", frames[2], 320, 240);
}

TEST(NewShowTest, AFolderHoldingAScriptIsRefused) {
  const fs::path dir = fs::path(VELMORA_BINARY_DIR) / "tests/show/new_show_refused";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // program runs.
  std::ofstream(dir / "test.scr") << "Terminate()\n";
  const ProgramResult r = RunProgram(dir, "--new .");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("holds a test.scr already; nothing written"), std::string::npos) << r.output;
  EXPECT_EQ(ReadText(dir / "test.scr"), "Terminate()\n");
  EXPECT_FALSE(fs::exists(dir / "cube.p3d"));
  // Status 2 marks a missing argument, apart from the 1 of a refused folder.
  EXPECT_EQ(RunProgram(dir, "--new").status, 2);  // the folder is needed
}

}  // namespace
