// Capture into a folder: runs never mix (an earlier run's files refused or,
// with --overwrite, replaced), a run that fails before its first frame changes
// nothing, and its messages stand on lines of their own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "run_program.h"
#include "show_folder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file of a folder with its bytes: "as it was" means this is unchanged.
std::map<std::string, std::string> Contents(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] = ReadText(entry.path());
  return files;
}

class CaptureTest : public ShowFolderTest {
 protected:
  void SetUp() override {
    ShowFolderTest::SetUp();
    Script("10.0\nTerminate()\n");
  }
};

TEST_F(CaptureTest, AnEarlierRunsFilesAreRefusedUnlessOverwriteReplacesThemAlone) {
  ASSERT_EQ(RunProgram(dir, "--capture out --seconds 0.1 --no-video").status, 0);
  std::ofstream(dir / "out/notes.txt") << "the author's";
  std::ofstream(dir / "out/frame_final.png") << "not a frame of a capture";
  const auto before = Contents(dir / "out");

  ProgramResult r = RunProgram(dir, "--capture out --seconds 0.04 --no-video");
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("out already holds 5 frames (frame_000001.png to frame_000005.png) and audio.wav"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("--overwrite"), std::string::npos) << r.output;
  EXPECT_EQ(Contents(dir / "out"), before);

  // Any one of them is enough: a video alone.
  fs::create_directories(dir / "v");
  std::ofstream(dir / "v/video.mp4") << "x";
  r = RunProgram(dir, "--capture v --seconds 0.04");
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("v already holds video.mp4 of an earlier capture"), std::string::npos) << r.output;

  r = RunProgram(dir, "--capture out --seconds 0.04 --overwrite --no-video");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(CountFrames(dir / "out"), 3);  // the run's two frames and frame_final.png
  EXPECT_TRUE(fs::exists(dir / "out/frame_000002.png"));
  EXPECT_FALSE(fs::exists(dir / "out/frame_000003.png"));
  EXPECT_EQ(fs::file_size(dir / "out/audio.wav"), 44u + 1764u * 4u);  // 0.04 s: the new run's sound
  EXPECT_EQ(ReadText(dir / "out/notes.txt"), "the author's");
  EXPECT_EQ(ReadText(dir / "out/frame_final.png"), "not a frame of a capture");
  EXPECT_EQ(RunProgram(dir, "--headless --overwrite").status, 2);  // only with --capture
}

TEST_F(CaptureTest, ARunThatFailsBeforeItsFirstFrameLeavesTheFolderAsItWas) {
  ASSERT_EQ(RunProgram(dir, "--capture out --seconds 0.1 --no-video").status, 0);
  const auto before = Contents(dir / "out");
  struct Case {
    const char* script;  // null: no script at all
    const char* message;
  };
  const Case cases[] = {
      {nullptr, "scriptfile not found!"},                              // start-up fails
      {"FxOn(nosuch)\n10.0\nTerminate()\n", "SCRIPT EXCEPTION"},       // the run before the window
      {"0.0\nFxOn(nosuch)\n10.0\nTerminate()\n", "SCRIPT EXCEPTION"},  // the first step
  };
  for (const Case& c : cases) {
    fs::remove(dir / "test.scr");
    if (c.script) Script(c.script);
    ProgramResult r = RunProgram(dir, "--capture out --overwrite --seconds 0.1 --no-video");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_EQ(Contents(dir / "out"), before) << r.output;
    // A folder the run made itself goes again, parents included.
    r = RunProgram(dir, "--capture new/deep --seconds 0.1 --no-video");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_FALSE(fs::exists(dir / "new")) << r.output;
  }
}

TEST_F(CaptureTest, AMessageWhileTheProgressLineShowsStartsOnALineOfItsOwn) {
  Script("1.0\nFxOn(nosuch)\n10.0\nTerminate()\n");
  const ProgramResult r = RunProgram(dir, "--capture out --seconds 5 --no-video");
  EXPECT_EQ(r.status, 1) << r.output;
  ASSERT_NE(r.output.find("frames/s"), std::string::npos) << r.output;  // the progress line was shown
  for (const char* message : {"test.scr:2: FxOn(nosuch)", "Error: ** SCRIPT EXCEPTION **", "+ pstack max"}) {
    const size_t at = r.output.find(message);
    ASSERT_NE(at, std::string::npos) << message << "\n" << r.output;
    EXPECT_TRUE(at == 0 || r.output[at - 1] == '\n') << message << "\n" << r.output;
  }
}

bool FfmpegInstalled() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

// With ffmpeg installed the video is made from the same frames and sound as
// they are drawn; --no-video leaves it out, and without ffmpeg nothing changes.
TEST_F(CaptureTest, TheVideoIsMadeWhileCapturingUnlessLeftOut) {
  if (!FfmpegInstalled() || std::system("command -v ffprobe >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ffmpeg is not installed";
  ProgramResult r = RunProgram(dir, "--capture out --seconds 0.5");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(CountFrames(dir / "out"), 25);
  const std::string video = "'" + (dir / "out/video.mp4").string() + "'";
  EXPECT_EQ(CommandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                          "stream=width,height,nb_read_frames -of csv=p=0 " +
                          video),
            "320,240,25\n");
  EXPECT_EQ(CommandOutput("ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate,channels "
                          "-of csv=p=0 " +
                          video),
            "44100,2\n");
  EXPECT_FALSE(fs::exists(dir / "out/video.part.mp4"));
  EXPECT_NE(r.output.find("video: out/video.mp4"), std::string::npos) << r.output;

  ASSERT_EQ(RunProgram(dir, "--capture plain --seconds 0.1 --no-video").status, 0);
  EXPECT_FALSE(fs::exists(dir / "plain/video.mp4"));
  const std::string withoutFfmpeg = "cd '" + dir.string() + "' && PATH=/nonexistent '" +
                                    std::string(VELMORA_BINARY_DIR) +
                                    "/velmora' --capture bare --seconds 0.1 >output.txt 2>&1";
  EXPECT_EQ(std::system(withoutFfmpeg.c_str()), 0);
  EXPECT_EQ(CountFrames(dir / "bare"), 5);
  EXPECT_FALSE(fs::exists(dir / "bare/video.mp4"));
}

// --scale 2: the files and the video twice the drawn size; the show is drawn
// at --size as before, so a picture of the same run at 1 is its every other pixel.
TEST_F(CaptureTest, ScaledCaptureAndVideoAreTwiceTheSize) {
  ProgramResult r = RunProgram(dir, "--capture big --seconds 0.1 --scale 2 --no-video");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string png = ReadText(dir / "big/frame_000001.png");
  ASSERT_GT(png.size(), 24u);
  auto be32 = [&](size_t at) {
    return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
           (uint32_t(uint8_t(png[at + 2])) << 8) | uint8_t(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 640u);
  EXPECT_EQ(be32(20), 480u);
  EXPECT_EQ(RunProgram(dir, "--headless --scale 2").status, 2);  // only where frames are written
  EXPECT_EQ(RunProgram(dir, "--capture x --scale 4").status, 2);
  if (!FfmpegInstalled() || std::system("command -v ffprobe >/dev/null 2>&1") != 0) return;
  r = RunProgram(dir, "--video big.mp4 --seconds 0.1 --scale 3");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(
      CommandOutput("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 '" +
                    (dir / "big.mp4").string() + "'"),
      "960,720\n");
}

// A second TERM ends the program at once, also while ffmpeg completes the
// video: ffmpeg goes too, and its half-written file with it.
TEST_F(CaptureTest, ASecondTermDuringTheVideoLeavesNoPartFile) {
  if (!FfmpegInstalled()) GTEST_SKIP() << "ffmpeg is not installed";
  Script("1000.0\nTerminate()\n");
  const std::string command = "cd '" + dir.string() +
                              "' && (SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                              std::string(VELMORA_BINARY_DIR) +
                              "/velmora' --video show.mp4 --seconds 900 >output.txt 2>&1 & pid=$!; sleep 1; "
                              "kill -TERM $pid; kill -TERM $pid; wait $pid; echo $? >status.txt; sleep 0.5)";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_FALSE(fs::exists(dir / "show.part.mp4")) << ReadText(dir / "output.txt");
}

}  // namespace
