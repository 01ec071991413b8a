/*
 * Draws the benchmark's figures as a picture and writes it as a PNG. Two panels share one time
 * axis: frame times above, StackHeap use below. BenchPlotLayoutOf fixes the panel edges and the
 * top of the time scale, DrawBenchPlot maps seconds, milliseconds and bytes to pixels through that
 * layout and paints on a Canvas, and WriteBenchPlot encodes the result. Painting order matters,
 * since later marks cover earlier ones: grid and axes, labels, budget line, curves, legends.
 */
#include "shell/bench_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/stackheap.h"
#include "platform/dialog_font.h"
#include "platform/offline/png_writer.h"

namespace {

constexpr int32_t W = BENCH_PLOT_WIDTH, H = BENCH_PLOT_HEIGHT;
constexpr int32_t FONT_POINTS = 8;
constexpr uint32_t PAPER = 0x00FFFFFF, INK = 0x00202020, GRID = 0x00E4E4E4;
constexpr double BUDGET_MS = 20.0;  // one fixed step: above it the show cannot keep real time
// Limits for the top of the time scale: the budget line stays inside the panel, and one very slow
// frame cannot flatten the rest.
constexpr double MIN_TOP_MS = 25.0, MAX_TOP_MS = 100.0;

struct Canvas {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(static_cast<size_t>(W) * H, PAPER);
  // Drops points outside the picture, so the line methods need no clipping of their own.
  void Put(int32_t x, int32_t y, uint32_t c) {
    if (x >= 0 && x < W && y >= 0 && y < H) pixels[static_cast<size_t>(y) * W + x] = c;
  }
  // Both ends are included. A dash of 3 draws pixels 0 to 2, skips 3 to 5, and so on, counted from
  // the picture's edge and not from the line's start.
  void HLine(int32_t x0, int32_t x1, int32_t y, uint32_t c, int32_t dash = 0) {
    for (int32_t x = x0; x <= x1; x++)
      if (!dash || (x / dash) % 2 == 0) Put(x, y, c);
  }
  void VLine(int32_t x, int32_t y0, int32_t y1, uint32_t c, int32_t dash = 0) {
    for (int32_t y = y0; y <= y1; y++)
      if (!dash || (y / dash) % 2 == 0) Put(x, y, c);
  }
  // Two pixels thick, so the polylines read at a glance.
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c) {
    // One step per pixel along the longer axis leaves no gaps. When both ends coincide n is 0, and
    // the test below avoids dividing by it.
    const int32_t n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int32_t i = 0; i <= n; i++) {
      const int32_t x = n ? x0 + (x1 - x0) * i / n : x0, y = n ? y0 + (y1 - y0) * i / n : y0;
      Put(x, y, c);
      Put(x, y + 1, c);
    }
  }
  void Text(int32_t x, int32_t y, const std::string& text, uint32_t c) {
    DialogDrawText(pixels.data(), W, VideoRect{0, 0, W, H}, x, y, text.c_str(), c, FONT_POINTS);
  }
  // Here x is the right edge of the text, which lines up the axis captions.
  void TextRight(int32_t x, int32_t y, const std::string& text, uint32_t c) {
    Text(x - DialogTextWidth(text.c_str(), FONT_POINTS), y, text, c);
  }
};

// The format must take exactly one double. Text beyond 31 characters is cut.
std::string Format(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A tick every 1, 2, 5, 10, 20, ... units, about `count` of them over the span.
double TickStep(double span, int32_t count) {
  // The span must be positive for the logarithm. A span of 37 with 10 ticks gives raw 3.7 and
  // power 1, so the step is 5.
  const double raw = span / count, power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (raw <= m * power) return m * power;
  // Reached only if rounding in the logarithm leaves raw just above ten times the power.
  return 10.0 * power;
}

}  // namespace

BenchPlotLayout BenchPlotLayoutOf(const BenchPlotData& data) {
  double slowest = 0.0;
  for (const BenchPlotSecond& s : data.seconds) slowest = std::max(slowest, s.slowestMs);
  // Leaves a tenth of headroom, rounds up to a multiple of 5 and then applies the limits: 31 ms
  // gives 34.1, so 35. A slowest frame of 200 ms gives 100.
  const double top = std::min(MAX_TOP_MS, std::max(MIN_TOP_MS, std::ceil(slowest * 1.1 / 5.0) * 5.0));
  const int32_t line = DialogFontLineHeight(FONT_POINTS);
  // The values are positional and must follow the order of the struct's fields. The time panel
  // starts three text lines below y = 22 to leave room for the rows of label names.
  return BenchPlotLayout{60, W - 20, 22 + 3 * line, 400, top, 440, H - 40};
}

std::vector<uint32_t> DrawBenchPlot(const BenchPlotData& data) {
  Canvas c;
  const BenchPlotLayout l = BenchPlotLayoutOf(data);
  const int32_t line = DialogFontLineHeight(FONT_POINTS);
  // At least 1, so that a plot without data does not divide by zero in xOf.
  const double span = std::max<size_t>(1, data.seconds.size());
  auto xOf = [&](double seconds) {
    return l.left + static_cast<int32_t>((l.right - l.left) * seconds / span);
  };
  // Pixel rows count downwards, so the height is subtracted from the base. Times above the scale
  // are held at the panel's top edge.
  auto yOfMs = [&](double ms) {
    return l.timeBase -
           static_cast<int32_t>((l.timeBase - l.timeTop) * std::min(ms, l.timeMaxMs) / l.timeMaxMs);
  };
  // The scale is the whole heap, not the largest sample, so plots of different runs compare
  // directly.
  auto yOfBytes = [&](int64_t bytes) {
    return l.heapBase -
           static_cast<int32_t>((l.heapBase - l.heapTop) * static_cast<double>(bytes) / STACK_HEAP_SIZE);
  };
  c.Text(8, 6, data.title, INK);

  // Grids and axes.
  const double msStep = TickStep(l.timeMaxMs, 5);
  // The small tolerance keeps the last tick when repeated addition overshoots the end slightly.
  for (double ms = 0; ms <= l.timeMaxMs + 1e-9; ms += msStep) {
    c.HLine(l.left, l.right, yOfMs(ms), GRID);
    c.TextRight(l.left - 6, yOfMs(ms) - line / 2, Format("%.0f ms", ms), INK);
  }
  for (int64_t mb = 0; mb <= STACK_HEAP_SIZE / 1000000; mb += 5) {
    c.HLine(l.left, l.right, yOfBytes(mb * 1000000), GRID);
    c.TextRight(l.left - 6, yOfBytes(mb * 1000000) - line / 2, Format("%.0f MB", static_cast<double>(mb)),
                INK);
  }
  const double secondStep = TickStep(span, 10);
  for (double t = 0; t <= span + 1e-9; t += secondStep) {
    c.VLine(xOf(t), l.heapBase, l.heapBase + 4, INK);
    const std::string text = Format("%.0f s", t);
    c.Text(xOf(t) - DialogTextWidth(text.c_str(), FONT_POINTS) / 2, l.heapBase + 6, text, INK);
  }
  for (int32_t base : {l.timeBase, l.heapBase}) c.HLine(l.left, l.right, base, INK);
  c.VLine(l.left, l.timeTop, l.timeBase, INK);
  c.VLine(l.left, l.heapTop, l.heapBase, INK);

  // The labels: a dashed line through both panels, the names in three rows above.
  int32_t rowEnd[3] = {0, 0, 0};
  for (const BenchPlotLabel& label : data.labels) {
    const int32_t x = xOf(label.seconds);
    c.VLine(x, l.timeTop, l.heapBase, BENCH_PLOT_LABEL, 3);
    // Takes the first row whose last name ends at or before x. With row ends 120, 90 and 0, a
    // label at x = 100 goes in the second row. The third row is used even when it is occupied, so
    // crowded names can overlap there.
    int32_t row = 0;
    while (row < 2 && rowEnd[row] > x) row++;
    c.Text(x + 2, 22 + row * line, label.name, BENCH_PLOT_LABEL);
    rowEnd[row] = x + 2 + DialogTextWidth(label.name.c_str(), FONT_POINTS) + 6;
  }

  // The budget, then the figures of each second at its middle.
  c.HLine(l.left, l.right, yOfMs(BUDGET_MS), BENCH_PLOT_BUDGET);
  c.HLine(l.left, l.right, yOfMs(BUDGET_MS) + 1, BENCH_PLOT_BUDGET);
  c.TextRight(l.right, yOfMs(BUDGET_MS) - line - 1, "20 ms: the real-time budget of a step",
              BENCH_PLOT_BUDGET);
  for (size_t i = 1; i < data.seconds.size(); i++) {
    // Entry i covers the time from i to i + 1, so its middle is i + 0.5. The first segment joins
    // 0.5 to 1.5.
    const int32_t x0 = xOf(i - 0.5), x1 = xOf(i + 0.5);
    const BenchPlotSecond &a = data.seconds[i - 1], &b = data.seconds[i];
    // The median is drawn after the slowest frame and stays visible where the two curves meet.
    c.Line(x0, yOfMs(a.slowestMs), x1, yOfMs(b.slowestMs), BENCH_PLOT_SLOWEST);
    c.Line(x0, yOfMs(a.medianMs), x1, yOfMs(b.medianMs), BENCH_PLOT_MEDIAN);
    c.Line(x0, yOfBytes(a.heapBytes), x1, yOfBytes(b.heapBytes), BENCH_PLOT_HEAP);
  }
  if (data.seconds.size() == 1) {  // one second: a point each
    const BenchPlotSecond& a = data.seconds[0];
    // The loop above needs two entries to draw a segment, so a single second gets short level
    // strokes around its middle instead.
    c.Line(xOf(0.4), yOfMs(a.slowestMs), xOf(0.6), yOfMs(a.slowestMs), BENCH_PLOT_SLOWEST);
    c.Line(xOf(0.4), yOfMs(a.medianMs), xOf(0.6), yOfMs(a.medianMs), BENCH_PLOT_MEDIAN);
    c.Line(xOf(0.4), yOfBytes(a.heapBytes), xOf(0.6), yOfBytes(a.heapBytes), BENCH_PLOT_HEAP);
  }

  // Legends.
  c.Text(l.left + 8, l.timeBase + 8, "frame time per second of show:", INK);
  // Moves right past each entry by the measured text width, so the legend fits whatever the font's
  // metrics are.
  int32_t x = l.left + 8 + DialogTextWidth("frame time per second of show:", FONT_POINTS) + 12;
  for (const auto& [text, colour] : {std::pair<const char*, uint32_t>{"median", BENCH_PLOT_MEDIAN},
                                     {"slowest frame", BENCH_PLOT_SLOWEST}}) {
    c.HLine(x, x + 16, l.timeBase + 8 + line / 2, colour);
    c.HLine(x, x + 16, l.timeBase + 9 + line / 2, colour);
    c.Text(x + 20, l.timeBase + 8, text, colour);
    x += 20 + DialogTextWidth(text, FONT_POINTS) + 16;
  }
  c.Text(l.left + 8, l.heapTop - line - 2, "StackHeap in use (of its 20 MB)", BENCH_PLOT_HEAP);
  return c.pixels;
}

// The last argument is the row length in bytes, four per pixel. The writer's result is passed on,
// and BenchReport takes nonzero as success.
int WriteBenchPlot(const char* path, const BenchPlotData& data) {
  const std::vector<uint32_t> pixels = DrawBenchPlot(data);
  return WritePng(path, pixels.data(), W, H, W * 4);
}
