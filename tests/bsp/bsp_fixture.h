#pragma once
// A clean heap and world in a scratch folder that holds "palette.lmp", the real
// maps of the test data read into memory, and the engine exceptions recorded
// instead of shown.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bsp/bsp_format.h"
#include "bsp/bsp_loader.h"
#include "core/byte_order.h"
#include "core/fatal.h"
#include "core/file.h"
#include "core/stackheap.h"
#include "lib/read_bytes.h"
#include "lib/write_bytes.h"
#include "raster/raster.h"

class BspFixture : public ::testing::Test {
 protected:
  static inline std::vector<std::string>* reports = nullptr;
  static void RecordReport(const char* message) { reports->emplace_back(message ? message : ""); }

  std::vector<std::string> seen;  // fatal reports, in order
  FatalExitHandler previousHandler = nullptr;
  std::filesystem::path previous;
  std::filesystem::path folder;

  static std::string TestData(const std::string& name) {
    return std::string(VELMORA_TESTDATA_DIR) + "/bsp/" + name;
  }

  static std::vector<unsigned char> Bytes(const std::string& name) {
    std::vector<unsigned char> bytes;
    ReadBytes(TestData(name), &bytes);
    return bytes;
  }

  void SetUp() override {
    if (!std::filesystem::exists(TestData("palette.lmp"))) GTEST_SKIP() << "no test maps in " << TestData("");
    EnterScratchFolder();
    WriteFile("palette.lmp", Bytes("palette.lmp"));
  }

  // A clean heap, file layer, raster and world, engine exceptions recorded, in a new scratch folder.
  void EnterScratchFolder() {
    StackHeapReset();
    // The heap set up now: the line it writes on standard output is taken here
    // (and checked) instead of appearing in every test's output.
    testing::internal::CaptureStdout();
    StackHeapInit(STACK_HEAP_SIZE);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said.rfind("+ 20 MB heap allocated.\n", 0), 0u) << said;
    FileLayerReset();
    RasterReset();
    BspWorldReset();
    reports = &seen;
    previousHandler = SetFatalExitHandler(RecordReport);
    previous = std::filesystem::current_path();
    char pattern[] = "/tmp/bsp_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    std::filesystem::current_path(folder);
  }

  void TearDown() override {
    if (folder.empty()) return;
    SetFatalExitHandler(previousHandler);
    reports = nullptr;
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
    FileLayerReset();
  }

  static void WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) {
    ASSERT_TRUE(WriteBytes(name, bytes, nullptr)) << name;
  }

  bool Reported(const std::string& text) const {
    for (const std::string& r : seen)
      if (r.find("[" + text + "]") != std::string::npos) return true;
    return false;
  }

  // Offset and length of a lump in a map's bytes.
  static int32_t LumpOffset(const std::vector<unsigned char>& map, int lump) {
    return static_cast<int32_t>(LoadLe32(map.data() + 4 + 8 * lump));
  }
  static int32_t LumpLength(const std::vector<unsigned char>& map, int lump) {
    return static_cast<int32_t>(LoadLe32(map.data() + 8 + 8 * lump));
  }

  // The map with one lump's bytes replaced (appended at the end, the directory updated).
  static std::vector<unsigned char> WithLump(std::vector<unsigned char> map, int lump,
                                             const std::vector<unsigned char>& bytes) {
    while (map.size() % 4) map.push_back(0);
    StoreLe32(map.data() + 4 + 8 * lump, static_cast<uint32_t>(map.size()));
    StoreLe32(map.data() + 8 + 8 * lump, static_cast<uint32_t>(bytes.size()));
    map.insert(map.end(), bytes.begin(), bytes.end());
    return map;
  }

  // Writes the map as "map.bsp" and loads it; the load's standard output in *output.
  int Load(const std::vector<unsigned char>& map, std::string* output = nullptr) {
    WriteFile("map.bsp", map);
    ::testing::internal::CaptureStdout();
    const int result = ReadBspFile("map.bsp");
    const std::string text = ::testing::internal::GetCapturedStdout();
    if (output) *output = text;
    return result;
  }
};
