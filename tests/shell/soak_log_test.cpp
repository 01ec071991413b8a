// --soak-log: a line for each loop of the show, with the StackHeap's table
// and the clocks, so a long run shows a leak as growth from loop to loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_files.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

struct LogLine {
  std::string what;
  long loop = 0;
  double wall = 0, script = 0, clock = 0, picture = 0;
  long elements = 0, used = 0;
};

std::vector<LogLine> ReadLog(const fs::path& path) {
  std::vector<LogLine> lines;
  std::ifstream in(path);
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] == '#') continue;
    std::istringstream fields(text);
    LogLine l;
    double leadMin, leadMax;
    long frames, rss, maxFill;
    fields >> l.what >> l.loop >> l.wall >> l.script >> l.clock >> l.picture >> leadMin >> leadMax >>
        frames >> rss >> l.elements >> l.used >> maxFill;
    EXPECT_FALSE(fields.fail()) << text;
    lines.push_back(l);
  }
  return lines;
}

class SoakLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestFolder("soak_log");
    WriteEngineFiles(dir);
  }
  void Script(const char* text) { std::ofstream(dir / "test.scr") << text; }
  fs::path dir;
};

TEST_F(SoakLogTest, ALineForEachLoopWithTheHeapAsItWasAtTheTop) {
  // Each loop makes and releases a universe (its depth buffer and record).
  Script("[top]\nCreateUniverse(u)\n0.1 KillUniverse(u)\n0.1 Goto(top)\n");
  ProgramResult r = RunProgram(dir, "--headless --seconds 1 --soak-log soak.txt");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::vector<LogLine> lines = ReadLog(dir / "soak.txt");
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines.front().what, "start");
  EXPECT_EQ(lines.back().what, "end");
  std::vector<LogLine> loops;
  for (const LogLine& l : lines)
    if (l.what == "loop") loops.push_back(l);
  ASSERT_GE(loops.size(), 3u);  // 1 s of 0.2 s loops
  for (size_t i = 0; i < loops.size(); i++) {
    EXPECT_EQ(loops[i].loop, static_cast<long>(i + 1));
    EXPECT_EQ(loops[i].elements, loops[0].elements) << i;
    EXPECT_EQ(loops[i].used, loops[0].used) << i;
    if (i > 0) {
      EXPECT_GT(loops[i].clock, loops[i - 1].clock);
      EXPECT_GT(loops[i].picture, loops[i - 1].picture);
    }
  }
  EXPECT_NEAR(lines.back().picture, 1.0, 0.021);  // the run's steps, in seconds of music
}

// A loop that keeps what it took shows as a used count growing by a block a loop.
TEST_F(SoakLogTest, ALoopThatKeepsABlockShowsIt) {
  Script("[top]\nFxOn(fade,white,0,100,2)\n0.2 Goto(top)\n");
  ProgramResult r = RunProgram(dir, "--headless --seconds 1 --soak-log soak.txt");
  ASSERT_EQ(r.status, 0) << r.output;
  std::vector<LogLine> loops;
  for (const LogLine& l : ReadLog(dir / "soak.txt"))
    if (l.what == "loop") loops.push_back(l);
  ASSERT_GE(loops.size(), 3u);
  EXPECT_GT(loops.back().used, loops.front().used);
}

TEST_F(SoakLogTest, ALogThatCannotBeWrittenStopsTheStart) {
  Script("0.1\nTerminate()\n");
  ProgramResult r = RunProgram(dir, "--headless --soak-log no/such/folder/soak.txt");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("can't write the soak log no/such/folder/soak.txt"), std::string::npos) << r.output;
}

}  // namespace
