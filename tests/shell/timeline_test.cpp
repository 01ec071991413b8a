// --timeline: the music time at which a small script first passes each of its
// labels, time stamps and flow commands, how it ends, and what it never reaches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine_files.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

fs::path ShowFolder(const std::string& script) {
  const fs::path dir = TestFolder("TimelineTest");
  WriteEngineFiles(dir);
  std::ofstream(dir / "test.scr") << script;
  return dir;
}

// The number after `before` in text, or -1.
double NumberAfter(const std::string& text, const std::string& before) {
  const size_t at = text.find(before);
  return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + before.size());
}

// The music time in the table's first line that holds `entry`: -2 for "never", -1 when there is none.
double TimeOf(const std::string& table, const std::string& entry) {
  std::istringstream lines(table);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(entry) == std::string::npos) continue;
    std::istringstream words(line);
    std::string time;
    words >> time;
    return time == "never" ? -2.0 : std::atof(time.c_str());
  }
  return -1.0;
}

constexpr const char* LOOPING =
    "[start]\n"
    "1 Goto(ahead)\n"
    "[skipped] 2\n"
    "[ahead] 0.5\n"
    "[loop] 1 Goto(loop)\n";

TEST(TimelineTest, TableGivesFirstPassesTheLoopAndWhatIsNeverReached) {
  const fs::path dir = ShowFolder(LOOPING);
  std::string table;
  const ProgramResult r = RunProgramSplit(dir, "--timeline", &table);
  ASSERT_EQ(r.status, 0) << r.output;
  // A command runs in the first step whose clock has reached its time (50 steps are 0.99998 s).
  EXPECT_NEAR(TimeOf(table, "[start]"), 0.0, 0.001) << table;
  EXPECT_NEAR(TimeOf(table, "Goto(ahead)"), 1.02, 0.001) << table;
  EXPECT_NEAR(TimeOf(table, "[ahead]"), 1.02, 0.001) << table;
  EXPECT_NEAR(TimeOf(table, "[loop]"), 1.52, 0.001) << table;
  EXPECT_NEAR(TimeOf(table, "Goto(loop)"), 2.52, 0.001) << table;
  // The header says why the times sit a step after the script's own.
  EXPECT_NE(
      table.find("steps are a hair under 1/50 s, so what the script puts at 8 s runs in the step at 8.02"),
      std::string::npos)
      << table;
  EXPECT_EQ(TimeOf(table, "[skipped]"), -2.0) << table;
  EXPECT_NE(table.find("Goto(loop) (the script loops back to [loop])"), std::string::npos) << table;
  EXPECT_NE(table.find("test.scr:5"), std::string::npos) << table;
  EXPECT_NE(table.find("loops for good"), std::string::npos) << table;
  EXPECT_NE(table.find("never reached: [skipped]\n"), std::string::npos) << table;
  EXPECT_NE(table.find("song: none played"), std::string::npos) << table;
}

TEST(TimelineTest, JsonHoldsTheSameAsOneObject) {
  const fs::path dir = ShowFolder(LOOPING);
  std::string json;
  const ProgramResult r = RunProgramSplit(dir, "--timeline --json", &json);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(json.find('\n'), json.size() - 1) << json;  // one line
  EXPECT_NE(json.find("{\"time\":null,\"kind\":\"label\",\"text\":\"[skipped]\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"text\":\"Goto(loop)\",\"file\":\"test.scr\",\"line\":5,\"loopsBackTo\":\"loop\""),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"end\":{\"kind\":\"loops\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"neverReached\":[\"skipped\"]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"song\":null"), std::string::npos) << json;
}

TEST(TimelineTest, TerminateAndTheScriptsEndAreTold) {
  std::string table;
  ProgramResult r = RunProgramSplit(ShowFolder("2 Terminate()\n"), "--timeline", &table);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NEAR(NumberAfter(table, "end: "), 2.02, 0.03) << table;
  EXPECT_NE(table.find("Terminate() ends the show"), std::string::npos) << table;
  r = RunProgramSplit(ShowFolder("0.5\n[last]\n"), "--timeline", &table);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(table.find("the script ends without Terminate()"), std::string::npos) << table;
  EXPECT_NE(table.find("never reached: none"), std::string::npos) << table;
}

}  // namespace
