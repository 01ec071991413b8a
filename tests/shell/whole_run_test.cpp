// Whole runs of the program on a small show: capture to files, headless.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/archive_writer.h"
#include "run_program.h"
#include "show_folder.h"

namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

using WholeRunTest = ShowFolderTest;  // each test writes its own script

TEST_F(WholeRunTest, FramesEveryStepAndExactSoundLengthByteForByteTheSameEachRun) {
  Script("10.0\nTerminate()\n");
  for (const char* out : {"a", "b"}) {  // capture makes its folder
    ASSERT_EQ(RunProgram(dir, std::string("--capture ") + out + " --seconds 0.3 --size 320x240").status, 0);
  }
  EXPECT_EQ(CountFrames(dir / "a"), 15);  // 0.3 s at 50 steps per second
  EXPECT_TRUE(fs::exists(dir / "a/frame_000001.png"));
  EXPECT_TRUE(fs::exists(dir / "a/frame_000015.png"));
  std::vector<unsigned char> wav = ReadFile(dir / "a/audio.wav");
  EXPECT_EQ(wav.size(), 44u + 13230u * 4u);  // 0.3 s of 44.1 HZ 16-bit stereo
  for (const auto& entry : fs::directory_iterator(dir / "a")) {
    if (entry.path().extension() == ".mp4") continue;  // a video appears where ffmpeg is installed
    EXPECT_EQ(ReadFile(entry.path()), ReadFile(dir / "b" / entry.path().filename())) << entry.path();
  }
  // The PNG holds the captured size.
  std::vector<unsigned char> png = ReadFile(dir / "a/frame_000001.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ((png[16] << 24) | (png[17] << 16) | (png[18] << 8) | png[19], 320);
  EXPECT_EQ((png[20] << 24) | (png[21] << 16) | (png[22] << 8) | png[23], 240);
}

TEST_F(WholeRunTest, TheShowEndingFirstEndsTheCaptureNormally) {
  Script("0.2\nTerminate()\n");
  fs::create_directories(dir / "out");
  EXPECT_EQ(RunProgram(dir, "--capture out --seconds 30").status, 0);
  int frames = CountFrames(dir / "out");
  EXPECT_GE(frames, 10);
  EXPECT_LE(frames, 12);
  EXPECT_LT(fs::file_size(dir / "out/audio.wav"), 44u + 44100u * 4u);
}

// Written data reach the disk only as the file is finished: a failure there
// (here a full device) still fails the capture.
TEST_F(WholeRunTest, SoundThatCannotBeWrittenOutFailsTheCapture) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Script("10.0\nTerminate()\n");
  fs::create_directories(dir / "out");
  // The WAV file is written under a temporary name, renamed when whole.
  fs::create_symlink("/dev/full", dir / "out/audio.wav.part");
  ProgramResult r = RunProgram(dir, "--capture out --seconds 0.02");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("WAV"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(dir / "out/audio.wav"));                  // nothing claims to be the sound
  EXPECT_EQ(r.output.find("kept"), std::string::npos) << r.output;  // nor says it is there
  EXPECT_FALSE(fs::exists(dir / "out/video.mp4"));
  EXPECT_FALSE(fs::is_symlink(dir / "out/audio.wav.part"));
}

TEST_F(WholeRunTest, HeadlessRunsInRealTimeToTheEnd) {
  Script("0.1\nTerminate()\n");
  ProgramResult r = RunProgram(dir, "--headless");
  EXPECT_EQ(r.status, 0);
  // The shutdown closes the StackHeap with its report, after the heap's start-up line.
  size_t heap = r.output.find("+ 20 MB heap allocated.\n"), report = r.output.find("+ pstack max size: ");
  EXPECT_NE(heap, std::string::npos) << r.output;
  EXPECT_NE(report, std::string::npos) << r.output;
  EXPECT_LT(heap, report) << r.output;
  Script("10.0\nTerminate()\n");
  EXPECT_EQ(RunProgram(dir, "--headless --seconds 0.1").status, 0);
}

// A show played from its archive ends with every block given back: the file
// layer holds the archive's directory for the run and returns it at shutdown.
TEST_F(WholeRunTest, AShowFromItsArchiveEndsWithNothingLeftInTheStackHeap) {
  Script("0.1\nTerminate()\n");
  fs::create_directories(dir / "packed");
  std::vector<ArchiveInput> members;
  for (const char* name : {"test.scr", "lens.bmp", "zs_mask.bmp"})
    members.push_back({name, ReadFile(dir / name)});
  std::string error;
  ASSERT_TRUE(WriteArchiveFile((dir / "packed/data.vm").string(), members, &error)) << error;
  for (const char* args : {"--headless", "--timeline"}) {
    const ProgramResult r = RunProgram(dir / "packed", args);
    EXPECT_EQ(r.status, 0) << args << '\n' << r.output;
    EXPECT_NE(r.output.find("+ pstack max size: "), std::string::npos) << args << '\n' << r.output;
    EXPECT_EQ(r.output.find("- still"), std::string::npos) << args << '\n' << r.output;
  }
}

// The bench draws every step on the music clock and writes no file; its report
// alone is on standard output (the show's own lines go to standard error).
TEST_F(WholeRunTest, BenchReportsEveryStepAndWritesNothing) {
  Script("10.0\nTerminate()\n");
  std::string json;
  ProgramResult r = RunProgramSplit(dir, "--bench --json --seconds 1.5 --size 400x300", &json);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("+ 20 MB heap allocated.\n"), std::string::npos) << r.output;
  ASSERT_GT(json.size(), 2u);
  EXPECT_EQ(json.front(), '{') << json;
  EXPECT_EQ(json.substr(json.size() - 2), "}\n") << json;
  EXPECT_EQ(json.find('\n'), json.size() - 1) << json;  // one object on one line
  for (const char* field : {"\"width\":400,\"height\":300,\"showSeconds\":1.50,\"frames\":75,",
                            "\"second\":2,\"frames\":25,", "\"exitStatus\":0}", "\"stackHeapHighWater\":"}) {
    EXPECT_NE(json.find(field), std::string::npos) << field << " in " << json;
  }
  EXPECT_EQ(json.find("\"second\":3"), std::string::npos) << json;
  const size_t heap = json.find("\"stackHeapHighWater\":");
  ASSERT_NE(heap, std::string::npos);
  EXPECT_GT(std::atoi(json.c_str() + heap + 21), 400 * 300 * 4 * 2)
      << json;  // at least the two frame buffers
  EXPECT_EQ(CountFrames(dir), 0);
  EXPECT_FALSE(fs::exists(dir / "audio.wav"));

  // As text, a show that ends on its own: a row per second begun.
  Script("0.5\nTerminate()\n");
  std::string text;
  r = RunProgramSplit(dir, "--bench", &text);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(text.find("velmora bench: 320x240, 0."), 0u) << text;
  EXPECT_NE(text.find("       1       "), std::string::npos) << text;
  EXPECT_EQ(text.find("       2       "), std::string::npos) << text;
  EXPECT_NE(text.find("StackHeap high-water mark: "), std::string::npos) << text;
  EXPECT_NE(text.find("peak memory: "), std::string::npos) << text;

  // --plot: the same figures as a picture beside the report.
  r = RunProgramSplit(dir, "--bench --plot plot.png", &text);
  EXPECT_EQ(r.status, 0) << r.output;
  std::vector<unsigned char> png = ReadFile(dir / "plot.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ((png[16] << 24) | (png[17] << 16) | (png[18] << 8) | png[19], 1000);
  EXPECT_EQ((png[20] << 24) | (png[21] << 16) | (png[22] << 8) | png[23], 600);
  EXPECT_EQ(RunProgram(dir, "--headless --plot p.png").status, 2);
  r = RunProgramSplit(dir, "--bench --plot no/such/folder/p.png", &text);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("no/such/folder/p.png"), std::string::npos) << r.output;
}

bool FfmpegInstalled() {
  return std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") == 0;
}

// --video sends the frames and the sound into ffmpeg: the file holds a frame
// for every step and a sound track, and nothing else is written.
TEST_F(WholeRunTest, VideoGoesStraightIntoOneFile) {
  if (!FfmpegInstalled()) GTEST_SKIP() << "ffmpeg is not installed";
  Script("10.0\nTerminate()\n");
  ProgramResult r = RunProgram(dir, "--video show.mp4 --seconds 0.5 --size 320x240");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("0.50 / 0.50 s"), std::string::npos) << r.output;  // the progress line
  EXPECT_NE(r.output.find("frames/s"), std::string::npos) << r.output;
  const std::string file = (dir / "show.mp4").string();
  EXPECT_EQ(CommandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                          "stream=nb_read_frames,width,height -of csv=p=0 '" +
                          file + "'"),
            "320,240,25\n");
  EXPECT_EQ(CommandOutput(
                "ffprobe -v error -select_streams a:0 -show_entries stream=codec_type,sample_rate,channels "
                "-of csv=p=0 '" +
                file + "'"),
            "audio,44100,2\n");
  EXPECT_EQ(CountFrames(dir), 0);
  EXPECT_FALSE(fs::exists(dir / "audio.wav"));

  // ffmpeg that cannot write the file fails the run and says so.
  r = RunProgram(dir, "--video no/such/folder/show.mp4 --seconds 0.5");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("Video: ffmpeg"), std::string::npos) << r.output;
}

// TERM (or Ctrl+C) ends a video run like the end of the show: the pipes are
// closed and ffmpeg completes the file.
TEST_F(WholeRunTest, AnInterruptedVideoIsCompleted) {
  if (!FfmpegInstalled()) GTEST_SKIP() << "ffmpeg is not installed";
  Script("1000.0\nTerminate()\n");
  const std::string command = "cd '" + dir.string() +
                              "' && (SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                              std::string(VELMORA_BINARY_DIR) +
                              "/velmora' --video show.mp4 --seconds 900 >output.txt 2>&1 & pid=$!; sleep 1; "
                              "kill -TERM $pid; wait $pid; echo $? >status.txt)";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::vector<unsigned char> status = ReadFile(dir / "status.txt");
  EXPECT_EQ(std::string(status.begin(), status.end()), "0\n");
  const std::string frames = CommandOutput(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=nb_read_frames -of csv=p=0 '" +
      (dir / "show.mp4").string() + "'");
  EXPECT_GT(std::atoi(frames.c_str()), 0) << frames;
}

TEST_F(WholeRunTest, VideoWithoutFfmpegSaysSo) {
  Script("10.0\nTerminate()\n");
  const std::string command = "cd '" + dir.string() + "' && PATH=/nonexistent '" +
                              std::string(VELMORA_BINARY_DIR) +
                              "/velmora' --video show.mp4 --seconds 0.5 >output.txt 2>&1";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  const std::vector<unsigned char> output = ReadFile(dir / "output.txt");
  EXPECT_NE(std::string(output.begin(), output.end()).find("--video needs ffmpeg, which is not installed"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "show.mp4"));
}

TEST_F(WholeRunTest, AnErrorWhileTheShowRunsEndsItWithStatusOne) {
  Script("0.1\nFxOn(nosuch)\n10.0\nTerminate()\n");
  ProgramResult r = RunProgram(dir, "--headless");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("Error: ** SCRIPT EXCEPTION **\nException: ["), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("+ pstack max size: "), std::string::npos) << r.output;  // the normal shutdown
}

TEST_F(WholeRunTest, WithoutTheScriptStartUpStopsAtItsMessage) {
  ProgramResult r = RunProgram(dir, "--headless");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Error: scriptfile not found!"), std::string::npos) << r.output;
  EXPECT_EQ(RunProgram(dir, "--check").status, 1);
}

// Started in a folder that is no show at all, the 3D engine's pictures fail
// first; a line says what is really missing.
TEST_F(WholeRunTest, AFolderWithoutAShowSaysSo) {
  const fs::path empty = dir / "empty";
  fs::create_directories(empty);
  ProgramResult r = RunProgram(empty, "--headless");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Error: Can't init pd3d!"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("holds neither test.scr nor data.vm"), std::string::npos) << r.output;
  r = RunProgram(dir, "--headless");  // the pictures are there, the script is not
  EXPECT_EQ(r.output.find("holds neither"), std::string::npos) << r.output;
  r = RunProgram(empty, "--check");  // forgetting -C is as likely before a check
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("holds neither test.scr nor data.vm"), std::string::npos) << r.output;
}

TEST_F(WholeRunTest, CheckModeGivesTheScriptsVerdict) {
  Script("0.5\nTerminate()\n");
  ProgramResult good = RunProgram(dir, "--check");
  EXPECT_EQ(good.status, 0) << good.output;
  Script("0.5\nNoSuchCommand(1)\n");
  ProgramResult bad = RunProgram(dir, "--check");
  EXPECT_EQ(bad.status, 1) << bad.output;
}

// Without a display SDL falls back to its offscreen driver; the launcher must
// say it cannot open rather than wait for an answer no one can give, and a show
// asked for in a window must not play where no one can see it.
TEST_F(WholeRunTest, WithoutADisplayTheLauncherAndTheWindowSaySo) {
  Script("0.5\nTerminate()\n");
  struct Case {
    const char* options;
    const char* message;
  };
  for (const Case& c : {Case{"", "Can't open the launcher dialog: no display?"},
                        Case{"--window", "velmora: no display to open the window on (--headless"},
                        Case{"--fullscreen --size 320x240", "velmora: no display to open the window on"}}) {
    const std::string command = "cd '" + dir.string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11,offscreen "
                                "SDL_AUDIODRIVER=dummy timeout 20 '" +
                                std::string(VELMORA_BINARY_DIR) + "/velmora' " + c.options +
                                " >output.txt 2>&1";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << c.options;
    EXPECT_EQ(WEXITSTATUS(raw), 1) << c.options;
    const std::vector<unsigned char> output = ReadFile(dir / "output.txt");
    const std::string text(output.begin(), output.end());
    EXPECT_NE(text.find(c.message), std::string::npos) << c.options << '\n' << text;
    // Said before anything of the show starts: no sound device is asked for, no heap set up.
    if (c.options[0]) {
      EXPECT_EQ(text.find("heap allocated"), std::string::npos) << text;
    }
  }
}

// A show whose script is right but which could not start still fails the check.
TEST_F(WholeRunTest, CheckModeNamesMissingStartUpFiles) {
  Script("0.5\nTerminate()\n");
  std::filesystem::remove(dir / "lens.bmp");
  WriteFile(dir / "zs_mask.bmp", {'B', 'M'});
  ProgramResult r = RunProgram(dir, "--check");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(
      r.output.find("lens.bmp: not found (the 3D engine needs this BMP at start-up)\n"
                    "zs_mask.bmp: shorter than a BMP header (the 3D engine needs this BMP at start-up)\n"),
      std::string::npos)
      << r.output;
}

// A virtual X server of the given depth for one test: started with a display
// number of its own choosing, ended when the test ends. ok() is false where
// Xvfb is not installed or does not start.
class VirtualDesktop {
 public:
  VirtualDesktop(const fs::path& dir, int depth) : dir_(dir) {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) return;
    // The server writes its number into a file of its own depth, made empty
    // before it starts: the redirection runs in the background, so a file
    // left by an earlier server could otherwise be read as this one's.
    const std::string numberFile = "display" + std::to_string(depth) + ".txt";
    fs::remove(dir / numberFile);
    const std::string start =
        "cd '" + dir.string() + "' && (Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x" +
        std::to_string(depth) + " 3>" + numberFile + " >xvfb.log 2>&1 & echo $! > xvfb.pid)";
    if (std::system(start.c_str()) != 0) return;
    for (int i = 0; i < 100 && display_.empty(); ++i) {  // up to 5 s until it says its number
      std::ifstream in(dir / numberFile);
      std::getline(in, display_);
      if (display_.empty()) std::system("sleep 0.05");
    }
  }
  ~VirtualDesktop() {
    std::ifstream in(dir_ / "xvfb.pid");
    long pid = 0;
    if (in >> pid && pid > 0) std::system(("kill " + std::to_string(pid) + " 2>/dev/null").c_str());
  }
  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }

 private:
  fs::path dir_;
  std::string display_;
};

// In a window the desktop's format decides; one of 8 bits per pixel gets the
// show's own message, before any drawing device is made.
TEST_F(WholeRunTest, AWindowOnAnEightBitDesktopSaysTheModeIsNotSupported) {
  Script("Terminate()\n");
  const struct {
    int depth;
    int status;
    bool refused;
  } cases[] = {{8, 1, true}, {24, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    VirtualDesktop desktop(dir, c.depth);
    if (!desktop.ok()) GTEST_SKIP() << "no virtual X server (Xvfb) to be had";
    const std::string command = "cd '" + dir.string() + "' && DISPLAY=:" + desktop.display() +
                                " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy '" +
                                std::string(VELMORA_BINARY_DIR) +
                                "/velmora' --window --size 320x240 > run.txt 2>&1";
    const int raw = std::system(command.c_str());
    std::ifstream in(dir / "run.txt");
    const std::string output((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status) << output;
    EXPECT_EQ(
        output.find("Videomode not supported!\nPlease switch to a 16 or 32 BPP mode.") != std::string::npos,
        c.refused)
        << output;
    EXPECT_EQ(output.find("Direct Draw Init Failed"), std::string::npos) << output;
  }
}

}  // namespace
