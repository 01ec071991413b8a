#pragma once
// Shared fixture of the file-layer, archive and image tests: a fresh temporary
// folder as the current directory, a clean StackHeap and file layer, and every
// FatalExit report collected so a test can insist there was none.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fatal.h"
#include "core/file.h"
#include "core/stackheap.h"
#include "lib/archive_writer.h"
#include "lib/read_bytes.h"

// The whole file as bytes; empty when it cannot be read.
inline std::vector<unsigned char> ReadAll(const std::filesystem::path& path) {
  std::vector<unsigned char> bytes;
  ReadBytes(path.string(), &bytes);
  return bytes;
}

inline std::vector<std::string>& FatalReports() {
  static std::vector<std::string> reports;
  return reports;
}

inline void CollectFatalReport(const char* message) { FatalReports().emplace_back(message ? message : ""); }

class CoreFileTest : public ::testing::Test {
 public:
  void SetUp() override {
    FatalReports().clear();
    previousHandler_ = SetFatalExitHandler(CollectFatalReport);
    FileLayerReset();
    StackHeapReset();
    testing::internal::CaptureStdout();  // the heap's start-up line
    StackHeapInit(STACK_HEAP_SIZE);
    testing::internal::GetCapturedStdout();
    previousDir_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("velmora_core_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }

  void TearDown() override {
    FileLayerReset();
    EXPECT_EQ(StackHeapUsedCount(), 0) << "blocks not given back";
    EXPECT_TRUE(FatalReports().empty()) << FatalReports().front();
    StackHeapReset();
    SetFatalExitHandler(previousHandler_);
    std::filesystem::current_path(previousDir_);
    std::filesystem::remove_all(dir_);
  }

  static void WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr) << name;
    if (!bytes.empty()) {
      ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    std::fclose(f);
  }

  static std::vector<unsigned char> TextBytes(const std::string& text) { return {text.begin(), text.end()}; }

  // Writes "data.vm" in the current folder with the tools' writer.
  static void WriteArchive(const std::vector<ArchiveInput>& members) {
    std::string error;
    ASSERT_TRUE(WriteArchiveFile(ARCHIVE_FILE_NAME, members, &error)) << error;
  }

  std::filesystem::path dir_;
  std::filesystem::path previousDir_;
  FatalExitHandler previousHandler_ = nullptr;
};
