// The file watch sees a watched file saved in place, replaced by a rename (as
// many editors save), moved away and removed, and nothing of files it does
// not watch; a child program's output and status come back through the pipe.
// inotify queues an event within the call that changed the file, so every
// notice is there when the test looks, without waiting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "platform/file_watch.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Notices() {
  std::vector<std::string> names;
  char path[FILE_WATCH_PATH_MAX];
  while (FileWatchNext(path, sizeof path)) names.push_back(path);
  return names;
}

void Write(const fs::path& path, const char* text) { std::ofstream(path) << text; }

class FileWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder per test: ctest runs the tests of this fixture side by side.
    dir = fs::path(VELMORA_BINARY_DIR) / "tests/platform/file_watch" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir / "art");
    Write(dir / "test.scr", "a");
    Write(dir / "art/skin.bmp", "b");
    char why[160];
    ASSERT_EQ(FileWatchOpen(why, sizeof why), 1) << why;
  }
  void TearDown() override { FileWatchClose(); }
  fs::path dir;
};

TEST_F(FileWatchTest, SavesRenamesAndRemovalsOfWatchedFilesOnly) {
  const std::string script = (dir / "test.scr").string(), skin = (dir / "art/skin.bmp").string();
  ASSERT_EQ(FileWatchAdd(script.c_str()), 1);
  ASSERT_EQ(FileWatchAdd(skin.c_str()), 1);
  ASSERT_EQ(FileWatchAdd(script.c_str()), 1);  // taken once
  EXPECT_EQ(FileWatchCount(), 2);
  EXPECT_EQ(FileWatchAdd((dir / "no-such-folder/x").string().c_str()), 0);
  EXPECT_TRUE(Notices().empty());

  Write(dir / "other.scr", "not watched");
  Write(dir / "test.scr", "saved in place");
  Write(dir / "test.scr", "and again: one notice while it waits");
  EXPECT_EQ(Notices(), std::vector<std::string>{script});

  // An editor's save: a new file renamed over the old (a new inode); then the same again.
  for (int i = 0; i < 2; i++) {
    Write(dir / "art/.skin.bmp.swp", "new");
    fs::rename(dir / "art/.skin.bmp.swp", dir / "art/skin.bmp");
    EXPECT_EQ(Notices(), std::vector<std::string>{skin}) << "rename " << i;
  }
  fs::remove(dir / "art/skin.bmp");
  EXPECT_EQ(Notices(), std::vector<std::string>{skin});
  Write(dir / "art/skin.bmp", "back");
  fs::rename(dir / "test.scr", dir / "test.scr~");  // moved away: the show has lost it
  EXPECT_EQ(Notices(), (std::vector<std::string>{skin, script}));
}

TEST_F(FileWatchTest, NamesAreTakenAsTheShowWritesThem) {
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  EXPECT_EQ(FileWatchAdd("test.scr"), 1);
  EXPECT_EQ(FileWatchAdd("./test.scr"), 1);
  EXPECT_EQ(FileWatchAdd("art//skin.bmp"), 1);
  EXPECT_EQ(FileWatchCount(), 2);
  Write("art/skin.bmp", "x");
  Write("test.scr", "y");
  EXPECT_EQ(Notices(), (std::vector<std::string>{"art/skin.bmp", "test.scr"}));
  fs::current_path(here);
}

TEST(ChildProcessTest, OutputAndStatusComeBack) {
  ChildProcess child;
  const char* const argv[] = {"/bin/sh", "-c", "echo out; echo err >&2; exit 3", nullptr};
  ASSERT_EQ(ChildStart(&child, argv), 1);
  while (ChildPoll(&child)) usleep(1000);
  EXPECT_EQ(child.status, 3);
  EXPECT_NE(child.output.find("out\n"), std::string::npos) << child.output;
  EXPECT_NE(child.output.find("err\n"), std::string::npos) << child.output;

  const char* const missing[] = {"/no/such/program", nullptr};
  ASSERT_EQ(ChildStart(&child, missing), 1);  // the exec fails in the child
  while (ChildPoll(&child)) usleep(1000);
  EXPECT_EQ(child.status, 127);

  const char* const sleeper[] = {"/bin/sleep", "60", nullptr};
  ASSERT_EQ(ChildStart(&child, sleeper), 1);
  ChildKill(&child);
  EXPECT_EQ(child.pid, -1);
  EXPECT_EQ(child.status, -1);  // killed, not exited
}

}  // namespace
