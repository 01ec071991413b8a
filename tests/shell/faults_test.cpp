// Faults a user meets while a show runs: a data file missing or damaged ends
// the show with its message through the normal shutdown and its reports; a
// capture that cannot be written fails with status 1 and leaves no file under
// its real name that is not whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine_files.h"
#include "run_program.h"
#include "shell/video_output.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class FaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestFolder("faults");
    WriteEngineFiles(dir);
    // Damaged files: a right start, then nonsense.
    const std::vector<unsigned char> tail(64, 0xEE);
    auto damaged = [&](const char* name, std::string head) {
      std::vector<unsigned char> bytes(head.begin(), head.end());
      bytes.insert(bytes.end(), tail.begin(), tail.end());
      WriteFile(dir / name, bytes);
    };
    damaged("bad.p3d", "PD3D");
    damaged("bad.mid", "MThd");
    damaged("bad.ins", "");
    damaged("bad.bsp", std::string("\x1d\0\0\0", 4));
    damaged("bad.pkf", "PDK2");
  }
  void Script(const std::string& text) { std::ofstream(dir / "test.scr") << text; }
  fs::path dir;
};

TEST_F(FaultsTest, AMissingOrDamagedFileEndsTheShowWithItsMessageAndTheReports) {
  struct Case {
    const char* command;
    const char* message;
  };
  const Case cases[] = {
      {"LoadP3D(none.p3d)", "File 'none.p3d' not found!"}, {"LoadP3D(bad.p3d)", "File 'bad.p3d' not found!"},
      {"LoadMidi(none.mid)", "Error loading 'none.mid'!"}, {"LoadMidi(bad.mid)", "Error loading 'bad.mid'!"},
      {"LoadIns(bad.ins)", "Error loading 'bad.ins'!"},    {"LoadBSP(bad.bsp)", "error loading 'bad.bsp'!"},
      {"LoadPKF(bad.pkf)", "error loading 'bad.pkf'!"},    {"SetCam(none.cam)", "Error loading 'none.cam'!"},
  };
  for (const Case& c : cases) {
    // After a universe is made, so the end reports have something to say.
    Script(std::string("CreateUniverse(kept)\n0.1\n") + c.command + "\n10\nTerminate()\n");
    const ProgramResult r = RunProgram(dir, "--headless");
    EXPECT_EQ(r.status, 1) << c.command << "\n" << r.output;
    EXPECT_NE(r.output.find("** SCRIPT EXCEPTION **"), std::string::npos) << c.command << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.command << "\n" << r.output;
    EXPECT_NE(r.output.find("- unfreed object 'kept'!"), std::string::npos) << c.command << "\n" << r.output;
    EXPECT_NE(r.output.find("+ pstack max size: "), std::string::npos) << c.command << "\n" << r.output;
  }
}

TEST_F(FaultsTest, ACaptureFolderThatCannotBeMadeFailsAtOnce) {
  Script("10\nTerminate()\n");
  std::ofstream(dir / "a_file") << "not a folder";
  const ProgramResult r = RunProgram(dir, "--capture a_file/out --seconds 0.1");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("Can't make the capture folder a_file/out: "), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("audio.wav"), std::string::npos) << r.output;  // the folder is what failed
}

// A disk that fills up under the third frame: the capture fails, the frames
// before it are whole, and no file claims to be the third.
TEST_F(FaultsTest, AFullDiskFailsTheCaptureLeavingOnlyWholeFiles) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Script("10\nTerminate()\n");
  fs::create_directories(dir / "out");
  fs::create_symlink("/dev/full", dir / "out/frame_000003.png.part");
  const ProgramResult r = RunProgram(dir, "--capture out --seconds 0.2");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("Capture: a frame could not be written!"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(dir / "out/frame_000003.png"));
  EXPECT_FALSE(fs::is_symlink(dir / "out/frame_000003.png.part"));
  for (const auto& entry : fs::directory_iterator(dir / "out")) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    if (entry.path().extension() != ".png") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(bytes.size(), 12u) << name;
    EXPECT_EQ(std::string(bytes.end() - 8, bytes.end() - 4), "IEND")
        << name;  // whole: ends in its IEND chunk
  }
}

// ffmpeg learns a video's kind from its extension, so the part name keeps it.
TEST(PartVideoNameTest, PartGoesBeforeTheExtension) {
  const char* const cases[][2] = {
      {"show.mp4", "show.part.mp4"},       {"out/a.b/show.mkv", "out/a.b/show.part.mkv"},
      {"dir.x/show", "dir.x/show.part"},   {".hidden", ".hidden.part"},
      {"out/.hidden", "out/.hidden.part"},
  };
  for (const auto& c : cases) EXPECT_EQ(PartVideoName(c[0]), c[1]) << c[0];
}

}  // namespace
