// The soak show (soak/test.scr over the bundled show's files) played on music
// time for eight passes: every pass must run without a script exception and
// end with the StackHeap table of the pass before it. Eight passes load and
// release each set's textures more often than the texture table has slots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/run_program.h"

namespace {

namespace fs = std::filesystem;

struct LoopLine {
  int loop;
  int elements, used;
  long maxFill;
};

std::vector<LoopLine> ReadLoops(const fs::path& log) {
  std::vector<LoopLine> loops;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string what;
    LoopLine l{};
    double skip;
    fields >> what >> l.loop;
    if (what != "loop") continue;
    for (int i = 0; i < 8; ++i)
      fields >> skip;  // wall, script, clock, picture, lead min and max, frames, memory
    fields >> l.elements >> l.used >> l.maxFill;
    if (fields) loops.push_back(l);
  }
  return loops;
}

TEST(SoakShowTest, EveryPassGivesBackWhatItTook) {
  const fs::path demo = fs::path(VELMORA_BINARY_DIR) / "demo";
  ASSERT_TRUE(fs::exists(demo / "intro.p3d")) << "the show's files are built with the project";
  const fs::path dir = TestFolder("soak");
  for (const auto& entry : fs::directory_iterator(demo))
    if (entry.is_regular_file() && entry.path().filename() != "cmake_install.cmake" &&
        entry.path().filename() != "test.scr")
      fs::copy_file(entry.path(), dir / entry.path().filename());
  fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "soak/test.scr", dir / "test.scr");

  const ProgramResult run = RunProgram(dir, "--window --music-time --seconds 270 --soak-log soak.log");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("EXCEPTION"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("table is full"), std::string::npos) << run.output;

  const std::vector<LoopLine> loops = ReadLoops(dir / "soak.log");
  ASSERT_GE(loops.size(), 8u);
  // The first pass fills the libraries' own caches; from the second on the
  // table and the heap's high-water mark stay where they are.
  for (size_t i = 2; i < loops.size(); ++i) {
    EXPECT_EQ(loops[i].elements, loops[1].elements) << "loop " << loops[i].loop;
    EXPECT_EQ(loops[i].used, loops[1].used) << "loop " << loops[i].loop;
    EXPECT_EQ(loops[i].maxFill, loops[1].maxFill) << "loop " << loops[i].loop;
  }
}

}  // namespace
