// pkfwrite: key lists read back by the engine, mistakes named by file and line.

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "key_list.h"
#include "pd3d/pkf.h"
#include "pd3d_fixture.h"

namespace {

// Each test writes a small key list into the working directory and checks what comes of it. A good
// list goes through ReadKeyList into a PkfOutFile, through BuildPkf into bytes and through
// ReadPkfFile back into a PkfAnim, so writer and reader are held to the same layout. Bad lists
// must give the exact message with file and line. The last test runs the tool itself and checks
// exit codes, output and the file written.
class PkfWriteTest : public Pd3dFixture {
 protected:
  static std::string List(const std::string& text, PkfOutFile* file) {
    std::ofstream("keys.txt") << text;
    std::string error;
    // An empty string stands for success, so one comparison checks both the result and the text of
    // the error.
    return ReadKeyList("keys.txt", file, &error) ? std::string() : error;
  }
};

TEST_F(PkfWriteTest, AListRoundTripsThroughTheReader) {
  StartEngine();
  PkfOutFile file;
  ASSERT_EQ(List("# a short flight\n"
                 "position 0 0 -100 0\n"
                 "position 50 10 -50 20   # 20 units after the first\n"
                 "position 0 0 0 20\n"
                 "target 0 0 0 0\n"
                 "target 0 0 0 40 0.5\n",
                 &file),
            "");
  WriteFile("path.pkf", BuildPkf(file));
  PkfAnim path{};
  ASSERT_EQ(ReadPkfFile(&path, "path.pkf"), 1);
  EXPECT_EQ(path.positionCount, 3);
  EXPECT_EQ(path.targetCount, 2);
  EXPECT_EQ(path.position[0][1], 50.0f);
  // The list holds durations and the reader gives times: 0, then 0 + 20, then 20 + 20 = 40.
  EXPECT_EQ(path.positionTimes[2], 40.0f);
  EXPECT_EQ(path.roll[1], 0.5f);
  EXPECT_EQ(path.duration, 40.0f);

  PkfOutFile first;
  ASSERT_EQ(List("format PDKF\nposition 1 2 3 0\ntarget 4 5 6 0\n", &first), "");
  const std::vector<unsigned char> bytes = BuildPkf(first);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "PDKF");
  // 44 bytes: the tag, then for each track 4 bytes and one key of four 4-byte values.
  EXPECT_EQ(bytes.size(), 4u + 4 + 16 + 4 + 16);  // no rolls in the first version
  Pd3dShutdown();
}

TEST_F(PkfWriteTest, MistakesNameTheFileAndLine) {
  struct Case {
    std::string text, error;
  };
  std::string hundredAndOne;
  // Durations of 1 satisfy the rule for tracks of three keys or more, so the count of 101 is the
  // only mistake in this list.
  for (int i = 0; i < 101; ++i) hundredAndOne += "position 0 0 0 1\n";
  const Case cases[] = {
      {"position 1 2 3\ntarget 0 0 0 0\n", "keys.txt:1: 'position' takes X Y Z DURATION"},
      {"position 1 2 3 0 0.5\ntarget 0 0 0 0\n", "keys.txt:1: 'position' takes X Y Z DURATION"},
      {"position 0 0 0 0\ntarget 0 0 x 0\n", "keys.txt:2: 'target' takes X Y Z DURATION [ROLL]"},
      {"format PDK3\n", "keys.txt:1: 'format' takes PDK2 or PDKF"},
      {"camera 0 0 0\n", "keys.txt:1: unknown statement 'camera'"},
      {"format PDKF\nposition 0 0 0 0\n\ntarget 0 0 1 0 0.3\n",
       "keys.txt:4: a roll needs format PDK2 (PDKF files have none)"},
      {"target 0 0 1 0\n", "keys.txt: has 0 position keys; the engine reads 1 to 100"},
      {hundredAndOne + "target 0 0 1 0\n", "keys.txt: has 101 position keys; the engine reads 1 to 100"},
      {"position 0 0 0 0\ntarget 0 0 1 0\ntarget 0 0 2 5\ntarget 0 0 3 0\n",
       "keys.txt:4: the duration of this target key is not above 0: a track of three keys or more needs "
       "durations above 0 after its first key"},
  };
  for (const Case& c : cases) {
    // A new object for each case, so that no keys of an earlier list can be counted in this one.
    PkfOutFile file;
    EXPECT_EQ(List(c.text, &file), c.error) << c.text;
  }
  PkfOutFile file;
  std::string error;
  EXPECT_FALSE(ReadKeyList("absent.txt", &file, &error));
  EXPECT_EQ(error, "absent.txt: cannot be read");
}

TEST_F(PkfWriteTest, CommandLine) {
  const auto run = [](const std::string& arguments) { return RunTool("pkfwrite", arguments); };
  EXPECT_EQ(run("--help").first, 0);
  EXPECT_EQ(run("--bogus a b"),
            std::make_pair(1, std::string("pkfwrite: unknown option '--bogus' (see --help)\n")));
  EXPECT_EQ(run("only-one").first, 1);
  std::ofstream("keys.txt") << "position 0 0 0 0\ntarget 0 0 1 0\n";
  EXPECT_EQ(run("keys.txt out.pkf"),
            std::make_pair(0, std::string("pkfwrite: wrote out.pkf: 1 position key, 1 target key (PDK2)\n")));
  // 48 bytes: a PDK2 target key takes 20 bytes, 4 more than in PDKF, even when the list gives no
  // roll.
  EXPECT_EQ(std::filesystem::file_size("out.pkf"), 4u + 4 + 16 + 4 + 20);
  std::ofstream("bad.txt") << "target 0 0 1 0\n";
  EXPECT_EQ(
      run("bad.txt out2.pkf"),
      std::make_pair(1, std::string("pkfwrite: bad.txt: has 0 position keys; the engine reads 1 to 100\n")));
  // A rejected list must leave no output file behind.
  EXPECT_FALSE(std::filesystem::exists("out2.pkf"));
}

}  // namespace
