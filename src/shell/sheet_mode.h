#pragma once
// --sheet FILE.png: the whole show at a glance. The show runs on the offline
// clock like the bench (every step drawn, nothing else written) and every
// --every S seconds of music (4 by default) the frame is shrunk to a thumbnail
// captioned with its music time and the label the script passed last, drawn
// with the launcher's font; the thumbnails go in rows into one PNG file.

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t SHEET_THUMB_WIDTH = 160;  // at --scale 1
constexpr int32_t SHEET_COLUMNS = 6;
constexpr uint32_t SHEET_PAPER = 0x00202020, SHEET_INK = 0x00E8E8E8;

struct SheetThumb {
  std::vector<uint32_t> pixels;  // width × height of the sheet's thumbnails
  std::string caption;
};

struct SheetRecord {
  const char* path = nullptr;
  int64_t everySteps = 200;  // steps between thumbnails
  int32_t scale = 1;         // --scale: thumbnails and captions 2 or 3 times as large
  int32_t width = 0, height = 0;
  std::vector<SheetThumb> thumbs;
};

// Before the main loop: the frame size is the show's.
void SheetBegin(const char* path, double everySeconds, int32_t scale, int32_t frameWidth,
                int32_t frameHeight);

// The main loop's afterFrame in sheet mode (it also applies --seconds).
void SheetAfterFrame(int64_t stepsRun);

// "12.0 s  intro": the music time and the label passed last (none before the first).
std::string SheetCaption(double seconds, const char* label);

// The frame (0x00RRGGBB, pitch in pixels) shrunk to width × height, each
// pixel the mean of the frame's pixels it covers.
std::vector<uint32_t> ShrinkFrame(const uint32_t* frame, int32_t frameWidth, int32_t frameHeight,
                                  int32_t pitch, int32_t width, int32_t height);

// The sheet's picture: its size, and where thumbnail i stands.
struct SheetLayout {
  int32_t width, height;
  int32_t cellWidth, cellHeight, margin, captionHeight;
};
SheetLayout SheetLayoutOf(const SheetRecord& sheet);
std::vector<uint32_t> DrawSheet(const SheetRecord& sheet);

// After the run: writes the PNG. 1, or 0 (with a message) when it could not
// be written or the run drew no frame.
int SheetFinish();
