/*
 * Collects shrunken frames while the show runs and lays them out as one captioned picture at the
 * end. SheetBegin must come first, as it clears shellState.sheet and fixes the interval and
 * thumbnail size; SheetAfterFrame then adds thumbnails to that record. SheetFinish draws and
 * writes them, taking its sizes from the same SheetLayoutOf that DrawSheet uses, so buffer and PNG
 * agree.
 */
#include "shell/sheet_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/counted.h"
#include "platform/dialog_font.h"
#include "platform/headless/headless_video.h"
#include "platform/offline/png_writer.h"
#include "script/timeline.h"
#include "shell/music_steps.h"
#include "shell/run_limits.h"
#include "shell/shell_state.h"

namespace {

constexpr int32_t FONT_POINTS = 8;  // the launcher's font; times the scale
// Pixels at scale 1, around the sheet and between its cells.
constexpr int32_t MARGIN = 8;

}  // namespace

void SheetBegin(const char* path, double everySeconds, int32_t scale, int32_t frameWidth,
                int32_t frameHeight) {
  SheetRecord& s = shellState.sheet;
  s = SheetRecord{};
  s.path = path;
  // At least 1, because SheetAfterFrame divides by it; the default 4 s gives 200 steps.
  s.everySteps = std::max<int64_t>(1, std::llround(everySeconds * STEPS_PER_SECOND));
  s.scale = scale > 1 ? scale : 1;
  s.width = SHEET_THUMB_WIDTH * s.scale;
  // Keeps the frame's proportions: 320 × 240 at width 160 gives 120. The lower bounds prevent a
  // division by zero and a thumbnail without rows.
  s.height = std::max(1, frameHeight * s.width / std::max(1, frameWidth));
}

// A null label leaves the time alone; text beyond 95 characters is cut.
std::string SheetCaption(double seconds, const char* label) {
  char text[96];
  std::snprintf(text, sizeof text, "%.1f s%s%s", seconds, label ? "  " : "", label ? label : "");
  return text;
}

std::vector<uint32_t> ShrinkFrame(const uint32_t* frame, int32_t frameWidth, int32_t frameHeight,
                                  int32_t pitch, int32_t width, int32_t height) {
  std::vector<uint32_t> out(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; y++) {
    // Source rows y0 up to but not including y1 go into this output row. Going from 240 to 120
    // rows, row 5 takes rows 10 and 11. A frame smaller than the thumbnail would give empty
    // ranges, so at least one row is taken, which also keeps n above zero.
    const int32_t y0 = y * frameHeight / height, y1 = std::max(y0 + 1, (y + 1) * frameHeight / height);
    for (int32_t x = 0; x < width; x++) {
      const int32_t x0 = x * frameWidth / width, x1 = std::max(x0 + 1, (x + 1) * frameWidth / width);
      uint64_t r = 0, g = 0, b = 0;
      for (int32_t sy = y0; sy < y1; sy++)
        for (int32_t sx = x0; sx < x1; sx++) {
          const uint32_t p = frame[static_cast<size_t>(sy) * pitch + sx];
          r += (p >> 16) & 255;
          g += (p >> 8) & 255;
          b += p & 255;
        }
      const uint64_t n = static_cast<uint64_t>(y1 - y0) * (x1 - x0);
      // Adding n / 2 rounds to the nearest value: a sum of 10 over 4 pixels gives 3, not 2.
      out[static_cast<size_t>(y) * width + x] =
          static_cast<uint32_t>(((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | (b + n / 2) / n);
    }
  }
  return out;
}

void SheetAfterFrame(int64_t steps) {
  SheetRecord& s = shellState.sheet;
  const HeadlessVideoState& v = headlessVideo;
  // Thumbnails every S seconds of music from where the run starts (--start):
  // its first frame, the frame S × 50 steps later, ...; captioned with the show's own time.
  const int64_t shown = steps - shellState.limits.firstStep;
  // The first frame has shown = 1, so with 200 steps the thumbnails come at 1, 201, 401. The
  // pixels are read as 32-bit values, so a surface of another depth is passed over.
  if ((shown - 1) % s.everySteps == 0 && !v.surface.empty() && v.surfaceFormat.bitCount == 32) {
    SheetThumb thumb;
    // The surface's pitch is in bytes, ShrinkFrame's in pixels.
    thumb.pixels = ShrinkFrame(reinterpret_cast<const uint32_t*>(v.surface.data()), v.width, v.height,
                               v.pitch / 4, s.width, s.height);
    thumb.caption = SheetCaption(StepSeconds(steps), LastLabelPassed());
    s.thumbs.push_back(std::move(thumb));
  }
  // Comes last because it may close the window; the frame that reaches the limit can still become
  // a thumbnail.
  RunLimitsAfterFrame(steps);
}

SheetLayout SheetLayoutOf(const SheetRecord& s) {
  const int32_t margin = MARGIN * s.scale,
                caption = DialogFontLineHeight(FONT_POINTS * s.scale) + 2 * s.scale;
  const int32_t count = static_cast<int32_t>(s.thumbs.size());
  // Fewer than six thumbnails make a narrower sheet, while rows round up: 7 thumbnails need 2. An
  // empty list still counts as one cell.
  const int32_t columns = std::max(1, std::min(SHEET_COLUMNS, count)),
                rows = std::max(1, (count + SHEET_COLUMNS - 1) / SHEET_COLUMNS);
  const int32_t cellWidth = s.width + margin, cellHeight = s.height + caption + margin;
  // A cell includes the margin to its right and below, so only the left and top margins are added:
  // at scale 1, six columns are 8 + 6 × 168 = 1016 pixels wide.
  return SheetLayout{
      margin + columns * cellWidth, margin + rows * cellHeight, cellWidth, cellHeight, margin, caption};
}

std::vector<uint32_t> DrawSheet(const SheetRecord& s) {
  const SheetLayout l = SheetLayoutOf(s);
  // Filled with the paper colour first, so margins and unused cells need no drawing.
  std::vector<uint32_t> sheet(static_cast<size_t>(l.width) * l.height, SHEET_PAPER);
  for (size_t i = 0; i < s.thumbs.size(); i++) {
    // Thumbnails run left to right, then down: index 7 stands in column 1 of row 1, counted from
    // 0.
    const int32_t left = l.margin + static_cast<int32_t>(i % SHEET_COLUMNS) * l.cellWidth;
    const int32_t top = l.margin + static_cast<int32_t>(i / SHEET_COLUMNS) * l.cellHeight;
    for (int32_t y = 0; y < s.height; y++)
      std::copy_n(s.thumbs[i].pixels.data() + static_cast<size_t>(y) * s.width, s.width,
                  sheet.data() + static_cast<size_t>(top + y) * l.width + left);
    // A caption longer than its thumbnail is cut at its edge.
    const VideoRect clip{left, top + s.height, left + s.width, top + s.height + l.captionHeight};
    DialogDrawText(sheet.data(), l.width, clip, left, top + s.height + s.scale, s.thumbs[i].caption.c_str(),
                   SHEET_INK, FONT_POINTS * s.scale);
  }
  return sheet;
}

int SheetFinish() {
  const SheetRecord& s = shellState.sheet;
  if (s.thumbs.empty()) return 0;  // the show never drew a frame: its error says why
  const SheetLayout l = SheetLayoutOf(s);
  const std::vector<uint32_t> sheet = DrawSheet(s);
  if (!WritePng(s.path, sheet.data(), l.width, l.height, l.width * 4)) {
    std::fprintf(stderr, "velmora: the sheet could not be written to %s\n", s.path);
    return 0;
  }
  std::fprintf(stderr, "sheet: %s, %s every %.2f s (%dx%d)\n", s.path,
               Counted(static_cast<long long>(s.thumbs.size()), "picture").c_str(), StepSeconds(s.everySteps),
               l.width, l.height);
  return 1;
}
