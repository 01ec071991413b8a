/*
 * Drives start-up down the paths where it ends early and checks the exit status, the messages and
 * what was left untouched. Two tests call RunShow inside the test process, so they can look at
 * shellState, the StackHeap and the sound device afterwards. That state is global, which is why
 * they reset it before they begin. The others run the program through RunProgram, or a death test,
 * and see just its status and output.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/stackheap.h"
#include "platform/dialog_window.h"
#include "platform/messagebox.h"
#include "platform/soundkit.h"
#include "platform/soundkit_testing.h"
#include "raster/raster.h"
#include "run_program.h"
#include "shell/shell_state.h"
#include "sound/sound.h"

namespace {

namespace fs = std::filesystem;

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = TestFolder("startup"); }
  fs::path dir;
};

TEST_F(StartupTest, CancelInTheDialogEndsWithZeroBeforeAnythingStarts) {
  // The last argument 0 keeps a driver already set in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  StackHeapReset();
  SoundKitReset();
  for (const DialogEvent& cancel :
       {DialogEvent{DIALOG_EVENT_CLOSE, 0, 0, 0}, DialogEvent{DIALOG_EVENT_KEY, 0, 0, DIALOG_KEY_ESCAPE}}) {
    // The event goes in before RunShow, which runs on this same thread and leaves no later chance
    // to answer the dialog.
    DialogWindowInjectEvent(cancel);
    ShellOptions options;  // no arguments: the dialog first
    EXPECT_EQ(RunShow(options), 0);
    EXPECT_EQ(shellState.launcher.result, 2);
    EXPECT_EQ(stackHeap.heapSize, -1);  // the StackHeap was never set up
    EXPECT_EQ(SoundKitCurrentDevice(), 0);
  }
}

std::vector<std::string> boxes;
// Answers Cancel wherever it is offered, so the "OK to retry" box is declined and start-up moves
// on to its next message.
int RecordBox(const char* text, const char*, int buttons) {
  boxes.emplace_back(text);
  return buttons == MESSAGE_BOX_OK_CANCEL ? MESSAGE_BOX_RESULT_CANCEL : MESSAGE_BOX_RESULT_OK;
}

// Runs a headless show on a thread with the given stack, recording its message boxes.
int RunHeadlessOnStack(size_t stackBytes) {
  // Static because a lambda passed to pthread_create can't capture; the join below ensures the
  // value is written before it is read.
  static int status;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stackBytes);
  pthread_t thread;
  auto run = [](void*) -> void* {
    ShellOptions options;
    options.mode = SHOW_MODE_HEADLESS;
    options.showDialog = 0;
    status = RunShow(options);
    return nullptr;
  };
  EXPECT_EQ(pthread_create(&thread, &attr, run, nullptr), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  return status;
}

TEST_F(StartupTest, SoundAndStackFailuresGiveTheirMessagesAndStatusOne) {
  StackHeapReset();
  SoundKitReset();
  SetMessageBoxBackend(RecordBox);
  boxes.clear();
  SoundKitSimulateOpenFailure(SOUND_DEVICE_SILENT, true);
  // 1 << 20 is 1048576 bytes, well above the 250000 the stack check wants, so the sound failure is
  // what stops this run.
  EXPECT_EQ(RunHeadlessOnStack(1 << 20), 1);
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Sounddevice in use.\nClick OK to retry or CANCEL to start\nwithout sound.",
                       "Can't init NoSound!", "No sound device found!"}));
  // Also lifts the simulated open failure, so the next run gets past the sound and reaches the
  // stack check.
  SoundKitReset();
  // Less than 250000 bytes of free stack: the message, then the sound is shut down again.
  boxes.clear();
  // 200 * 1024 is 204800 bytes, so even an unused stack of this size is under the limit.
  EXPECT_EQ(RunHeadlessOnStack(200 * 1024), 1);
  ASSERT_EQ(boxes.size(), 1u);
  // The byte count varies between runs, so the fixed beginning and the final mark are compared
  // instead of the whole text.
  EXPECT_EQ(boxes[0].rfind("Fatal:\nfree stack: ", 0), 0u) << boxes[0];
  EXPECT_EQ(boxes[0].back(), '!');
  EXPECT_EQ(SoundKitCurrentDevice(), SoundDeviceId(0));
  EXPECT_EQ(stackHeap.heapSize, -1);  // stopped before the StackHeap
  SetMessageBoxBackend(nullptr);
  SoundKitReset();
}

// Without test.scr (or the engine files) start-up stops with its message and status 1.
TEST_F(StartupTest, StartupFailureGivesStatusOneAndTheMessageOnStandardError) {
  for (const char* mode : {"--headless", "--capture frames", "--window"}) {
    fs::create_directories(dir / "frames");
    ProgramResult r = RunProgram(dir, mode);
    EXPECT_EQ(r.status, 1) << mode << "\n" << r.output;
    // The folder lacks both the script and the engine's pictures, so either message is accepted.
    bool known = r.output.find("Error: scriptfile not found!") != std::string::npos ||
                 r.output.find("Error: Can't init pd3d!") != std::string::npos;
    EXPECT_TRUE(known) << mode << "\n" << r.output;
  }
}

TEST_F(StartupTest, CommandLineErrorsHelpAndVersion) {
  EXPECT_EQ(RunProgram(dir, "--size 800x600").status, 2);
  EXPECT_EQ(RunProgram(dir, "--help").status, 0);
  EXPECT_EQ(RunProgram(dir, "--version").status, 0);
  std::ofstream(dir / "plain-file") << "x";
  for (const char* folder : {"no-such-folder", "plain-file", "plain-file/below"}) {
    ProgramResult missing = RunProgram(dir, std::string("-C ") + folder + " --headless");
    EXPECT_EQ(missing.status, 1);
    // Of the three names just "plain-file" exists; a path below a regular file counts as not
    // existing.
    const std::string why = std::string(folder) == "plain-file" ? "it is not a folder" : "it does not exist";
    EXPECT_NE(missing.output.find(std::string("velmora: can't change to ") + folder + ": " + why),
              std::string::npos)
        << missing.output;
  }
  // A regular file stands where the parent folder would have to be, so the folder can't be
  // created.
  ProgramResult unwritable = RunProgram(dir, "--capture plain-file/frames");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.output.find("Can't make the capture folder plain-file/frames"), std::string::npos)
      << unwritable.output;
}

// The rasterizer's fatal report ends the process with exit() while the music
// plays; the running player thread must not turn that into an abort.
TEST_F(StartupTest, TriExceptionDuringTheMusicEndsWithStatusOne) {
  // The block runs in a child process, since exit() would end the test program itself. Status 3
  // marks a sound start that failed, keeping it apart from the expected 1.
  EXPECT_EXIT(
      {
        SoundKitReset();
        SoundKitRequestDevice(SOUND_DEVICE_SILENT);
        if (!SoundStartup()) std::_Exit(3);
        TriException("test");
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
