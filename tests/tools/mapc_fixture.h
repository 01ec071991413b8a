#pragma once
// Compiling level descriptions in a scratch folder: textures written as BMPs
// beside the description, the map compiled by mapc's library, written with
// its "palette.lmp" and loaded by the engine's ReadBspFile, ready to draw.

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "bsp/draw_fixture.h"
#include "compile_level.h"
#include "lib/bmp_writer.h"

class MapcFixture : public DrawFixture {
 protected:
  void SetUp() override {
    EnterScratchFolder();
    WriteTexture("wall.bmp", 64, 64, 0x993322, 0xCCBB99);
    WriteTexture("floor.bmp", 32, 32, 0x336699, 0x99CCFF);
    WriteTexture("roof.bmp", 16, 16, 0x666666, 0x333333);
  }

  // A checkerboard of 8-texel squares in two colours.
  static void WriteTexture(const std::string& name, int w, int h, uint32_t a, uint32_t b) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = ((x / 8 + y / 8) % 2) ? a : b;
    WriteFile(name, BuildBmp24(w, h, pixels));
  }

  static constexpr const char* TEXTURES =
      "texture wall wall.bmp\n"
      "texture floor floor.bmp\n"
      "texture roof roof.bmp\n";

  // Compiles text as "level.txt"; false with *error as mapc reports it.
  bool Compile(const std::string& text, std::string* error) {
    std::ofstream("level.txt") << text;
    return CompileLevel("level.txt", &compiled, error);
  }

  // Compiles, writes "level.bsp" and loads it through the engine.
  void CompileAndLoad(const std::string& text) {
    std::string error;
    ASSERT_TRUE(Compile(text, &error)) << error;
    ASSERT_TRUE(WriteCompiledMap(compiled, "level.bsp", &error)) << error;
    ReadBytes("level.bsp", &mapBytes);
    ::testing::internal::CaptureStdout();
    const int result = ReadBspFile("level.bsp");
    const std::string output = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(result, BSP_LOADED) << output;
  }

  LevelCompile compiled;
  std::vector<unsigned char> mapBytes;
};
