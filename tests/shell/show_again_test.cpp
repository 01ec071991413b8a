// A show torn down and started again in one process runs as the first did:
// the bundled show captured twice by ShellMain writes the same frames and
// sound both times (a module that kept the first show's sets, paths, maps or
// music would refuse the second's loads or draw something else).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/stackheap.h"
#include "run_program.h"
#include "shell/modules.h"
#include "shell/startup.h"

namespace {

namespace fs = std::filesystem;

std::vector<char> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), {});
}

int RunMain(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return ShellMain(static_cast<int>(args.size()), argv.data());
}

TEST(ShowAgainTest, TheBundledShowRunsTwiceInOneProcessAsInAFreshOne) {
  const fs::path demo = fs::path(VELMORA_BINARY_DIR) / "demo";
  if (!fs::exists(demo / "test.scr")) GTEST_SKIP() << "no bundled show in " << demo;
  const fs::path dir = TestFolder("show_again");
  const fs::path here = fs::current_path();
  int32_t blocksAfterRun[2] = {-1, -1};
  for (int run = 0; run < 2; run++) {
    const fs::path out = dir / ("run" + std::to_string(run));
    EXPECT_EQ(RunMain({"velmora", "-C", demo.string(), "--capture", out.string(), "--no-video", "--start",
                       "20", "--seconds", "0.5"}),
              0)
        << "run " << run;
    blocksAfterRun[run] = StackHeapUsedCount();
    fs::current_path(here);
  }
  EXPECT_EQ(blocksAfterRun[1], blocksAfterRun[0]);
  int frames = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(dir / "run0")) {
    if (e.path().extension() != ".png") continue;
    frames++;
    EXPECT_TRUE(ReadAll(e.path()) == ReadAll(dir / "run1" / e.path().filename())) << e.path().filename();
  }
  EXPECT_EQ(frames, 25);
  EXPECT_TRUE(ReadAll(dir / "run0/audio.wav") == ReadAll(dir / "run1/audio.wav"));
  EXPECT_GT(ReadAll(dir / "run0/audio.wav").size(), 44u);

  // What the fuzz targets do between inputs: the StackHeap is as a fresh process has it.
  ResetShowModules();
  EXPECT_EQ(stackHeap.heapSize, -1);
}

}  // namespace
