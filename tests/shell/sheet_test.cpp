// The contact sheet: thumbnails shrunk by their mean, captioned, in rows; and
// a whole run writing one.
#include "shell/sheet_mode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine_files.h"
#include "run_program.h"

namespace {

TEST(Sheet, ThumbnailsAreTheMeanOfThePixelsTheyCover) {
  // 4 x 2 pixels (pitch 5) to 2 x 1: each the mean of a 2 x 2 block, rounded.
  const std::vector<uint32_t> frame = {0x000000FF, 0x00000001, 0x00FF0000, 0x00FF0000, 0xDEAD,
                                       0x00000000, 0x00000000, 0x00000000, 0x0000FF00, 0xDEAD};
  EXPECT_EQ(ShrinkFrame(frame.data(), 4, 2, 5, 2, 1), (std::vector<uint32_t>{0x00000040, 0x00804000}));
  EXPECT_EQ(SheetCaption(12.0, "intro"), "12.0 s  intro");
  EXPECT_EQ(SheetCaption(0.02, nullptr), "0.0 s");
}

TEST(Sheet, ThumbnailsGoInRowsOfSixWithTheirCaptionsBelow) {
  SheetRecord s;
  s.width = 16;
  s.height = 12;
  for (int i = 0; i < 7; i++)
    s.thumbs.push_back(
        SheetThumb{std::vector<uint32_t>(16 * 12, 0x00100000u * (i + 1)), SheetCaption(i, "x")});
  const SheetLayout l = SheetLayoutOf(s);
  EXPECT_EQ(l.width, l.margin + SHEET_COLUMNS * (16 + l.margin));
  EXPECT_EQ(l.height, l.margin + 2 * (12 + l.captionHeight + l.margin));
  const std::vector<uint32_t> sheet = DrawSheet(s);
  auto at = [&](int32_t x, int32_t y) { return sheet[static_cast<size_t>(y) * l.width + x]; };
  EXPECT_EQ(at(l.margin, l.margin), 0x00100000u);                               // the first, top left
  EXPECT_EQ(at(l.margin + 15, l.margin + l.cellHeight + 11), 0x00700000u);      // the seventh, second row
  EXPECT_EQ(at(l.margin + l.cellWidth, l.margin + l.cellHeight), SHEET_PAPER);  // no eighth
  int ink = 0;  // the first caption, under its picture
  for (int32_t y = l.margin + 12; y < l.margin + 12 + l.captionHeight; y++)
    for (int32_t x = l.margin; x < l.margin + 16; x++) ink += at(x, y) == SHEET_INK;
  EXPECT_GT(ink, 10);
}

uint32_t Be32(const std::string& bytes, size_t at) {
  return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
         (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint8_t(bytes[at + 3]);
}

TEST(Sheet, AWholeRunWritesOnePictureEveryInterval) {
  const auto dir = TestFolder("sheet");
  WriteEngineFiles(dir);
  std::ofstream(dir / "test.scr") << "0.5\nTerminate()\n";
  ProgramResult r = RunProgram(dir, "--sheet sheet.png --every 0.1");
  ASSERT_EQ(r.status, 0) << r.output;
  // At 0.02, 0.12, ... 0.52 s: the step that reaches 0.5 s runs Terminate, and is drawn.
  EXPECT_NE(r.output.find("6 pictures every 0.10 s"), std::string::npos) << r.output;
  std::ifstream in(dir / "sheet.png", std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(Be32(png, 16), 8u + 6u * (SHEET_THUMB_WIDTH + 8u));  // one row of six 160 x 120 thumbnails
  r = RunProgram(dir, "--sheet big.png --every 0.1 --scale 2");
  ASSERT_EQ(r.status, 0) << r.output;
  std::ifstream big(dir / "big.png", std::ios::binary);
  const std::string png2((std::istreambuf_iterator<char>(big)), {});
  ASSERT_GT(png2.size(), 24u);
  EXPECT_EQ(Be32(png2, 16), 2 * Be32(png, 16));
  EXPECT_EQ(RunProgram(dir, "--headless --every 2").status, 2);
  EXPECT_EQ(RunProgram(dir, "--sheet s.png --every 0").status, 2);
  EXPECT_EQ(RunProgram(dir, "--sheet s.png --bench").status, 2);
}

}  // namespace
