#pragma once
// A clean engine in a scratch folder holding the fixed engine files, and
// small builders of P3D files for the tests.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/file.h"
#include "core/stackheap.h"
#include "lib/bmp_writer.h"
#include "lib/p3d_writer.h"
#include "lib/write_bytes.h"
#include "pd3d/pd3d.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/texture.h"
#include "raster/raster.h"

class Pd3dFixture : public ::testing::Test {
 protected:
  std::filesystem::path previous;
  std::filesystem::path folder;

  void SetUp() override {
    StartHeap();
    FileLayerReset();
    RasterReset();
    Pd3dStateReset();
    previous = std::filesystem::current_path();
    char pattern[] = "/tmp/pd3d_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    std::filesystem::current_path(folder);
    WriteEngineFiles();
  }

  // A fresh StackHeap, set up now: the line it writes on standard output is
  // taken here (and checked) instead of appearing in every test's output.
  static void StartHeap() {
    StackHeapReset();
    testing::internal::CaptureStdout();
    StackHeapInit(STACK_HEAP_SIZE);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said.rfind("+ 20 MB heap allocated.\n", 0), 0u) << said;
  }

  void TearDown() override {
    if (folder.empty()) return;  // a test that skipped before SetUp made its folder
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
    FileLayerReset();
  }

 public:
  // Runs the tool tools/NAME/NAME of the build with arguments: its exit status and all it wrote.
  static std::pair<int, std::string> RunTool(const std::string& name, const std::string& arguments) {
    const std::string tool = std::string(VELMORA_BINARY_DIR) + "/tools/" + name + "/" + name;
    const int status = std::system((tool + " " + arguments + " > out.txt 2>&1").c_str());
    std::ifstream in("out.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, text);
  }

  static void WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) {
    ASSERT_TRUE(WriteBytes(name, bytes, nullptr)) << name;
  }

  // A colour BMP whose pixel (x, y) is colour(x, y), 0x00RRGGBB.
  template <typename Colour>
  static void WriteBmp(const std::string& name, int32_t w, int32_t h, Colour colour) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = colour(x, y);
    WriteFile(name, BuildBmp24(w, h, pixels));
  }

  static void WriteFlatBmp(const std::string& name, int32_t w, int32_t h, uint32_t colour) {
    WriteBmp(name, w, h, [colour](int32_t, int32_t) { return colour; });
  }

  static void WriteMap(const std::string& name, int32_t w, int32_t h, unsigned char value) {
    std::vector<unsigned char> indices(static_cast<size_t>(w) * h, value);
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
    WriteFile(name, BuildBmp8(w, h, indices, palette));
  }

  static void WriteEngineFiles() {
    WriteBmp("lens.bmp", 32, 32,
             [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 8 + y * 2048); });
    WriteMap("zs_mask.bmp", 256, 256, 7);
  }

  static void StartEngine(int width = 320, int height = 240) { ASSERT_EQ(Pd3dInit(width, height), 1); }

  // Clears the depth buffer and draws the set, seen from the origin along +z,
  // over what frame holds.
  static void DrawFromOrigin(uint32_t* frame, pd3d_object& set) {
    ClearZBuffer();
    BuildViewMatrix(0, 0, 0, 0, 0, 0);
    TransformSet(&set);
    DrawSet(frame, &set);
  }

  // A MODEL of one triangle (or more faces sharing its vertices).
  static P3dOutObject Triangle(const std::string& texture, uint32_t flags = 0, float z = 20.0f) {
    P3dOutObject o;
    // Counter-clockwise on the screen: the side the engine draws.
    o.vertices = {-10, -10, z, 10, -10, z, 0, 10, z};
    P3dOutFace f;
    f.vertex[0] = 0;
    f.vertex[1] = 1;
    f.vertex[2] = 2;
    f.column[1] = 16;
    f.row[2] = 16;
    f.texture = texture;
    f.flags = flags;
    o.faces.push_back(f);
    return o;
  }

  static P3dOutFile FileOf(std::vector<P3dOutObject> objects, uint32_t version = 0x200) {
    P3dOutFile file;
    file.version = version;
    file.objects = std::move(objects);
    return file;
  }

  // Loads the file's bytes as "set.p3d" and returns ReadP3dFile's result.
  static int Load(pd3d_object& set, const P3dOutFile& file) {
    WriteFile("set.p3d", BuildP3d(file));
    return ReadP3dFile(&set, "set.p3d");
  }

  static Mesh& MeshAt(pd3d_object& set, int i) { return *static_cast<Mesh*>(set.objects[i].data); }
};
