#include "shell/startup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/stackheap.h"
#include "platform/dialog_window.h"
#include "platform/soundkit.h"
#include "shell/shell_state.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status;
  std::string err;
};

// Runs the program in dir with the given arguments; standard error is kept.
RunResult RunProgram(const fs::path& dir, const std::string& args) {
  const fs::path errFile = dir / "stderr.txt";
  std::string command = "cd '" + dir.string() + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                        std::string(VELMORA_BINARY_DIR) + "/velmora' " + args + " >/dev/null 2>'" +
                        errFile.string() + "'";
  int raw = std::system(command.c_str());
  std::ifstream in(errFile);
  std::stringstream text;
  text << in.rdbuf();
  return RunResult{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(VELMORA_BINARY_DIR) / "tests/shell/startup" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  fs::path dir;
};

TEST_F(StartupTest, CancelInTheDialogEndsWithZeroBeforeAnythingStarts) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  StackHeapReset();
  SoundKitReset();
  for (const DialogEvent& cancel : {DialogEvent{DIALOG_EVENT_CLOSE, 0, 0, 0},
                                    DialogEvent{DIALOG_EVENT_KEY, 0, 0, DIALOG_KEY_ESCAPE}}) {
    DialogWindowInjectEvent(cancel);
    ShellOptions options;  // no arguments: the dialog first
    EXPECT_EQ(RunShow(options), 0);
    EXPECT_EQ(shellState.launcher.result, 2);
    EXPECT_EQ(stackHeap.heapSize, -1);  // the StackHeap was never set up
    EXPECT_EQ(SoundKitCurrentDevice(), 0);
  }
}

// Without test.scr (or the engine files) start-up stops with its message and status 1.
TEST_F(StartupTest, StartupFailureGivesStatusOneAndTheMessageOnStandardError) {
  for (const char* mode : {"--headless", "--capture frames", "--window"}) {
    fs::create_directories(dir / "frames");
    RunResult r = RunProgram(dir, mode);
    EXPECT_EQ(r.status, 1) << mode << "\n" << r.err;
    bool known = r.err.find("Error: scriptfile not found!") != std::string::npos ||
                 r.err.find("Error: Can't init pd3d!") != std::string::npos;
    EXPECT_TRUE(known) << mode << "\n" << r.err;
  }
}

TEST_F(StartupTest, CommandLineErrorsHelpAndVersion) {
  EXPECT_EQ(RunProgram(dir, "--size 800x600").status, 2);
  EXPECT_EQ(RunProgram(dir, "--help").status, 0);
  EXPECT_EQ(RunProgram(dir, "--version").status, 0);
  RunResult missing = RunProgram(dir, "-C no-such-folder --headless");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no-such-folder"), std::string::npos) << missing.err;
  std::ofstream(dir / "plain-file") << "x";
  RunResult unwritable = RunProgram(dir, "--capture plain-file/frames");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("plain-file/frames/audio.wav"), std::string::npos) << unwritable.err;
}

}  // namespace
