// --watch on a small show played headless in this process: saves made by the
// test from the show's own frames (a time stamp, a texture replaced by a
// rename, a broken line and its mending, a texture removed and put back, two
// saves at once) build the show again where it stood, a refused save keeps it
// going and is told once, and a hundred reloads leave the StackHeap as the
// first load had it. Every step waits for what the show does next, in music
// time, never for a clock; the check runs as the program's own --check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/stackheap.h"
#include "platform/headless/headless_video.h"
#include "run_program.h"
#include "script/timeline.h"
#include "shell/new_show.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "shell/watch_testing.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t GIVE_UP_STEPS = 30 * 50;  // a show that never reloads ends the test here

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// What the hooks of one test do; the hooks are plain functions.
struct Script {
  std::function<void(int32_t loads)> shown;
  std::function<void(int64_t steps)> frame;
  int64_t firstStep = 0;
};
Script* script = nullptr;
std::function<void()> pumped;  // the keys test's look at a paused show

void Shown(int32_t loads) {
  script->firstStep = shellState.watch.steps;
  script->shown(loads);
}
void Frame(int64_t steps) {
  if (steps - script->firstStep > GIVE_UP_STEPS) {
    ADD_FAILURE() << "the show was not built again within " << GIVE_UP_STEPS << " steps";
    shellState.closePosted = 1;
    return;
  }
  script->frame(steps);
}

class WatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestFolder("watch");
    ASSERT_EQ(WriteNewShow((dir / "show").string().c_str()), 0);
    show = dir / "show";
    // The new show waits 8 s in its middle; long enough for every test here.
    std::string text = ReadText(show / "test.scr");
    const size_t at = text.find("\n8 ");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 3, "\n300 ");
    WriteText(show / "test.scr", text);
    original = text;
    WatchTestingSetHooks(WatchTestingHooks{
        .checkProgram = VELMORA_BINARY_DIR "/velmora", .shown = Shown, .afterFrame = Frame});
  }
  void TearDown() override {
    WatchTestingSetHooks(WatchTestingHooks{});
    script = nullptr;
  }
  int Run(Script& s) {
    script = &s;
    const fs::path here = fs::current_path();
    std::string args[] = {"velmora", "-C", show.string(), "--headless", "--watch", "--size", "320x240"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int status = ShellMain(static_cast<int>(argv.size()) - 1, argv.data());
    fs::current_path(here);
    return status;
  }
  fs::path dir, show;
  std::string original;
};

TEST_F(WatchTest, SavesBuildTheShowAgainWhereItStoodAndRefusedOnesKeepItGoing) {
  int stage = 0;
  int64_t savedAt = 0;
  std::vector<int64_t> starts;
  std::string refusals;
  const std::string checker = ReadText(show / "checker.bmp");
  auto save = [&](int64_t steps, int next) {
    savedAt = steps;
    stage = next;
  };
  Script s;
  s.shown = [&](int32_t loads) {
    starts.push_back(script->firstStep);
    if (loads == 1) return;
    EXPECT_GE(script->firstStep, savedAt) << "load " << loads << " went on before the music time of its save";
    // Two quick saves: whatever was built in between, the last one is what plays.
    if (stage == 1 && FindLabel("second") >= 0) stage = 2;
    if (stage == 3) stage = 4;
    if (stage == 6) stage = 7;
    if (stage == 9) stage = 10;
  };
  s.frame = [&](int64_t steps) {
    const WatchRecord& w = shellState.watch;
    if (steps < script->firstStep + 10) return;  // a few frames of each show first
    switch (stage) {
      case 0:  // a time stamp changed, saved twice in quick succession
        WriteText(show / "test.scr", "[first]\n" + original);
        WriteText(show / "test.scr", "[second]\n" + original);
        save(steps, 1);
        break;
      case 2: {  // the texture replaced as an editor does it: a new file renamed over the old
        EXPECT_NE(headlessVideo.title.find("[second]"), std::string::npos) << "the label passed last";
        std::string bright = checker;
        for (size_t i = 54; i < bright.size(); i++) bright[i] = static_cast<char>(0xF0);
        WriteText(show / "checker.tmp", bright);
        fs::rename(show / "checker.tmp", show / "checker.bmp");
        save(steps, 3);
        break;
      }
      case 4:  // a broken line: the check refuses it, the show goes on
        WriteText(show / "test.scr", "[second]\nStartMidi(\n" + original);
        save(steps, 5);
        break;
      case 5:
        if (!w.refused) break;
        refusals += w.refusal;
        EXPECT_EQ(w.loads, 3);
        WriteText(show / "test.scr", "[second]\n" + original);  // mended
        save(steps, 6);
        break;
      case 7:  // a file the show loaded removed, then put back
        fs::remove(show / "checker.bmp");
        save(steps, 8);
        break;
      case 8:
        if (!w.refused) break;
        refusals += w.refusal;
        WriteText(show / "checker.bmp", checker);
        save(steps, 9);
        break;
      case 10:
        shellState.closePosted = 1;
        break;
    }
  };
  ::testing::internal::CaptureStderr();
  const int status = Run(s);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(stage, 10) << err;
  ASSERT_GE(starts.size(), 5u) << err;
  for (size_t i = 1; i < starts.size(); i++) EXPECT_GE(starts[i], starts[i - 1]) << "load " << i + 1;
  EXPECT_GT(starts.back(), 0);
  EXPECT_NE(refusals.find("test.scr:2: "), std::string::npos) << refusals;
  EXPECT_NE(refusals.find("'checker.bmp': not found"), std::string::npos) << refusals;
  // Each refused save is told once, with its problems.
  size_t told = 0;
  for (size_t at = err.find("the check refuses it"); at != std::string::npos;
       at = err.find("the check refuses it", at + 1))
    told++;
  EXPECT_EQ(told, 2u) << err;
}

TEST_F(WatchTest, AHundredReloadsHoldNoMoreOfTheStackHeapThanTheFirstLoad) {
  std::vector<int32_t> blocks;
  std::vector<int64_t> starts;
  Script s;
  s.shown = [&](int32_t loads) {
    blocks.push_back(StackHeapUsedCount());
    starts.push_back(script->firstStep);
    if (loads > 100) shellState.closePosted = 1;
  };
  s.frame = [&](int64_t steps) {
    if (steps >= script->firstStep + 2)
      WatchTestingReload();  // a little further each time: through the run-up
  };
  EXPECT_EQ(Run(s), 0);
  ASSERT_EQ(blocks.size(), 101u);
  for (size_t i = 1; i < blocks.size(); i++) EXPECT_LE(blocks[i], blocks[0]) << "after load " << i + 1;
  EXPECT_GE(starts.back(), 200);  // the last load ran up past 4 s of music
}

// Right jumps 5 s on through the run-up, Left 5 s back, Space pauses (no
// step runs, the title says so) and goes on, Home starts from the beginning;
// the title tells the music time. A key is taken by the pump right after the
// frame that pushed it, before another step runs.
TEST_F(WatchTest, KeysJumpPauseAndRestartAndTheTitleTellsTheMusicTime) {
  std::vector<int64_t> starts;
  int64_t rightAt = 0, keyAt = 0, pausedSteps = -1;
  int pausedPumps = 0;
  std::string pausedTitle;
  Script s;
  s.shown = [&](int32_t loads) {
    starts.push_back(script->firstStep);
    if (loads == 4) shellState.closePosted = 1;
  };
  s.frame = [&](int64_t steps) {
    if (steps < script->firstStep + 5) return;
    const size_t loads = starts.size();
    if (loads == 1 && keyAt == 0) {
      EXPECT_EQ(headlessVideo.title.rfind("Velmora Demo - ", 0), 0u) << headlessVideo.title;
      EXPECT_NE(headlessVideo.title.find(" s"), std::string::npos) << headlessVideo.title;
      HeadlessVideoPushEvent(VIDEO_EVENT_KEY_RIGHT);
      keyAt = rightAt = steps;
    } else if (loads == 2 && keyAt < starts[1]) {
      HeadlessVideoPushEvent(VIDEO_EVENT_KEY_LEFT);
      keyAt = steps;
    } else if (loads == 3 && pausedSteps < 0) {
      HeadlessVideoPushEvent(VIDEO_EVENT_KEY_SPACE);
      pausedSteps = steps;
    } else if (loads == 3 && pausedPumps >= 20) {
      HeadlessVideoPushEvent(VIDEO_EVENT_KEY_HOME);
      pausedPumps = -1000;
    }
  };
  WatchTestingSetHooks(WatchTestingHooks{
      .checkProgram = VELMORA_BINARY_DIR "/velmora", .shown = Shown, .afterFrame = Frame, .pumped = [] {
        if (!shellState.watch.paused) return;
        pumped();
      }});
  pumped = [&] {
    EXPECT_EQ(shellState.watch.steps, pausedSteps) << "a step ran while paused";
    if (++pausedPumps == 1) pausedTitle = headlessVideo.title;
    if (pausedPumps == 20) HeadlessVideoPushEvent(VIDEO_EVENT_KEY_SPACE);
  };
  EXPECT_EQ(Run(s), 0);
  ASSERT_EQ(starts.size(), 4u);
  EXPECT_EQ(starts[0], 0);
  EXPECT_EQ(starts[1], rightAt + 250);
  EXPECT_EQ(starts[2], keyAt - 250);
  EXPECT_EQ(starts[3], 0);
  EXPECT_NE(pausedTitle.find("(paused)"), std::string::npos) << pausedTitle;
  pumped = nullptr;
}

}  // namespace

namespace {

// A jump past the show's end (the run-up meets its Terminate) goes back to
// where it came from instead of ending the show.
TEST_F(WatchTest, AJumpPastTheEndGoesBackToWhereItCameFrom) {
  std::string text = original;
  text.replace(text.find("\n300 "), 5, "\n12 ");  // the show ends at 14.5 s
  WriteText(show / "test.scr", text);
  std::vector<int64_t> starts, keyAt;
  Script s;
  s.shown = [&](int32_t loads) {
    starts.push_back(script->firstStep);
    if (loads == 4) shellState.closePosted = 1;
  };
  size_t pushed = 0;  // the shows a key was pushed in
  s.frame = [&](int64_t steps) {
    if (steps < script->firstStep + 5 || pushed == starts.size()) return;
    HeadlessVideoPushEvent(VIDEO_EVENT_KEY_RIGHT);
    pushed = starts.size();
    keyAt.push_back(steps);
  };
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run(s), 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Frames come in batches in real time: a key goes in at the first frame 5 steps or more into a show.
  ASSERT_EQ(starts.size(), 4u) << err;
  ASSERT_EQ(keyAt.size(), 3u) << err;
  EXPECT_EQ(starts[1], keyAt[0] + 250);
  EXPECT_EQ(starts[2], keyAt[1] + 250);
  EXPECT_LE(keyAt[1] + 250, 725) << "the second jump was meant to stay in the show";
  EXPECT_EQ(starts[3], keyAt[2]);
  EXPECT_NE(err.find("the show ends at"), std::string::npos) << err;
}

}  // namespace

namespace {

// A file the show looked for and did not find is watched too: making it
// builds the show again with it.
TEST_F(WatchTest, AFileMissingAtTheStartIsShownOnceItIsMade) {
  const std::string checker = ReadText(show / "checker.bmp");
  fs::remove(show / "checker.bmp");
  bool made = false;
  int32_t shows = 0;
  Script s;
  s.shown = [&](int32_t loads) {
    shows = loads;
    if (loads == 2) shellState.closePosted = 1;
  };
  s.frame = [&](int64_t steps) {
    if (made || steps < script->firstStep + 10) return;
    WriteText(show / "checker.bmp", checker);
    made = true;
  };
  EXPECT_EQ(Run(s), 0);
  EXPECT_EQ(shows, 2);
}

}  // namespace
