#pragma once
// --bench --plot FILE.png: the bench's figures as one picture, drawn by the
// program itself. Above, the frame time of each second of show (median and
// slowest frame) against the real-time budget of 20 ms; below, the StackHeap
// in use; the labels of the script marked where the show passed them.

#include <cstdint>
#include <string>
#include <vector>

struct BenchPlotSecond {
  double medianMs, slowestMs;
  int64_t heapBytes;  // in use at the end of the second
};

struct BenchPlotLabel {
  double seconds;  // show time it was passed at
  std::string name;
};

struct BenchPlotData {
  std::string title;
  std::vector<BenchPlotSecond> seconds;  // second 1, 2, ...
  std::vector<BenchPlotLabel> labels;
};

// The geometry the picture is drawn with: tests find the lines through it.
constexpr int32_t BENCH_PLOT_WIDTH = 1000, BENCH_PLOT_HEIGHT = 600;
constexpr uint32_t BENCH_PLOT_BUDGET = 0x00E04040;  // the 20 ms line
constexpr uint32_t BENCH_PLOT_MEDIAN = 0x0040C040, BENCH_PLOT_SLOWEST = 0x00F0A020;
constexpr uint32_t BENCH_PLOT_HEAP = 0x004090F0, BENCH_PLOT_LABEL = 0x00707070;

struct BenchPlotLayout {
  int32_t left, right;        // the time axis, 0 to the last second
  int32_t timeTop, timeBase;  // frame-time panel: its top (timeMaxMs) and its 0
  double timeMaxMs;
  int32_t heapTop, heapBase;  // StackHeap panel: the heap's size and 0
};

BenchPlotLayout BenchPlotLayoutOf(const BenchPlotData& data);

// The picture as 0x00RRGGBB pixels, BENCH_PLOT_WIDTH × BENCH_PLOT_HEIGHT.
std::vector<uint32_t> DrawBenchPlot(const BenchPlotData& data);

// Draws and writes it as a PNG file: 1, or 0 when the file cannot be written.
int WriteBenchPlot(const char* path, const BenchPlotData& data);
