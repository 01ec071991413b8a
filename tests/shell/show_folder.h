#pragma once
// The show folder of a whole run of the program: a fresh folder of the test's
// own (below its suite's name) with the engine's start-up files, and the
// test.scr each test writes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine_files.h"
#include "run_program.h"

class ShowFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestFolder(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name());
    WriteEngineFiles(dir);
  }
  void Script(const char* text) const { std::ofstream(dir / "test.scr") << text; }
  std::filesystem::path dir;
};

// The PNG frames a capture left in a folder.
inline int CountFrames(const std::filesystem::path& dir) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) n += entry.path().extension() == ".png";
  return n;
}
