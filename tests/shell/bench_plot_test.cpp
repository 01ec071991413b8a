// The bench's picture: the budget, the figures of each second, the labels and
// the StackHeap where the layout puts them.
#include "shell/bench_plot.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/stackheap.h"

namespace {

struct Picture {
  std::vector<uint32_t> pixels;
  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * BENCH_PLOT_WIDTH + x]; }
  // Whether the colour is in column x between the rows y0 and y1.
  bool InColumn(int32_t x, int32_t y0, int32_t y1, uint32_t colour) const {
    for (int32_t y = y0; y <= y1; y++)
      if (At(x, y) == colour) return true;
    return false;
  }
};

BenchPlotData ThreeSeconds() {
  BenchPlotData d;
  d.title = "test";
  d.seconds = {{5.0, 12.0, 8000000}, {10.0, 30.0, 8000000}, {5.0, 12.0, 12000000}};
  d.labels = {{0.0, "intro"}, {1.0, "part"}};
  return d;
}

TEST(BenchPlot, BudgetFiguresLabelsAndHeapWhereTheAxesPutThem) {
  const BenchPlotData d = ThreeSeconds();
  const Picture p{DrawBenchPlot(d)};
  ASSERT_EQ(p.pixels.size(), static_cast<size_t>(BENCH_PLOT_WIDTH) * BENCH_PLOT_HEIGHT);
  const BenchPlotLayout l = BenchPlotLayoutOf(d);
  EXPECT_EQ(l.timeMaxMs, 35.0);  // the slowest frame and a tenth, to 5 ms
  auto xOf = [&](double s) { return l.left + static_cast<int32_t>((l.right - l.left) * s / 3.0); };
  auto yOfMs = [&](double ms) {
    return l.timeBase - static_cast<int32_t>((l.timeBase - l.timeTop) * ms / 35.0);
  };
  auto yOfBytes = [&](double b) {
    return l.heapBase - static_cast<int32_t>((l.heapBase - l.heapTop) * b / STACK_HEAP_SIZE);
  };
  // The budget across the panel (but where a figure crosses it).
  int32_t budget = 0;
  for (int32_t x = l.left; x <= l.right; x++) budget += p.At(x, yOfMs(20.0)) == BENCH_PLOT_BUDGET;
  EXPECT_GT(budget, (l.right - l.left) * 9 / 10);
  // Halfway between the middles of seconds 1 and 2 the lines are halfway between their values.
  const int32_t x = xOf(1.0) + 1;  // beside the label's line
  EXPECT_TRUE(p.InColumn(x, yOfMs(8.0), yOfMs(7.0), BENCH_PLOT_MEDIAN));
  EXPECT_TRUE(p.InColumn(x, yOfMs(22.0), yOfMs(20.5), BENCH_PLOT_SLOWEST));
  EXPECT_FALSE(p.InColumn(x, l.timeTop, yOfMs(23.0), BENCH_PLOT_SLOWEST));
  EXPECT_TRUE(p.InColumn(xOf(2.0) + 1, yOfBytes(10.2e6), yOfBytes(9.8e6), BENCH_PLOT_HEAP));
  EXPECT_TRUE(p.InColumn(xOf(1.0) + 1, yOfBytes(8.2e6), yOfBytes(7.8e6), BENCH_PLOT_HEAP));
  // The label's line runs through both panels.
  EXPECT_TRUE(p.InColumn(xOf(1.0), l.timeTop, l.timeTop + 6, BENCH_PLOT_LABEL));
  EXPECT_TRUE(p.InColumn(xOf(1.0), l.heapTop, l.heapTop + 6, BENCH_PLOT_LABEL));
}

// A stall far above the budget keeps the scale readable: the panel stops at
// 100 ms and the line runs along its top.
TEST(BenchPlot, AStallIsCutAtTheTopOfThePanel) {
  BenchPlotData d = ThreeSeconds();
  d.seconds[1].slowestMs = 900.0;
  const BenchPlotLayout l = BenchPlotLayoutOf(d);
  EXPECT_EQ(l.timeMaxMs, 100.0);
  const Picture p{DrawBenchPlot(d)};
  const int32_t x = l.left + (l.right - l.left) / 2;  // the middle of second 2
  EXPECT_TRUE(p.InColumn(x, l.timeTop, l.timeTop + 2, BENCH_PLOT_SLOWEST));
  d.seconds.resize(1);  // one second of show still draws its figures
  const Picture one{DrawBenchPlot(d)};
  EXPECT_TRUE(one.InColumn(l.left + (l.right - l.left) / 2, l.timeTop, l.timeBase, BENCH_PLOT_MEDIAN));
}

}  // namespace
