/*
 * Times each frame of a benchmark run and reports the rates as text or JSON, with an optional
 * plot. The calls go in order: BenchBegin resets the record in shellState.bench and diverts
 * standard output, BenchStartClock sets the time origin, BenchAfterFrame adds one duration per
 * frame, and BenchReport restores the output, summarises and prints. Because one frame is drawn
 * per step, frame counts convert directly into show time, and a "second" in the report is a block
 * of STEPS_PER_SECOND frames, however long it took to draw.
 */
#include "shell/bench_mode.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/console.h"
#include "core/stackheap.h"
#include "script/timeline.h"
#include "shell/bench_plot.h"
#include "shell/music_steps.h"
#include "shell/run_limits.h"
#include "shell/shell_state.h"

namespace {

// Frame rates of a run of frames: from the median and from the slowest frame.
struct Rates {
  double medianFps, worstFps;
};

// Takes a copy because it sorts, and needs at least one entry. Frames of 10, 20, 30 and 40 ms have
// a median of 25 ms, so 40 frames/s, and a worst rate of 25.
Rates RatesOf(std::vector<int64_t> ns) {
  std::sort(ns.begin(), ns.end());
  // A zero duration gives a rate of 0 instead of a division by zero.
  auto fps = [](int64_t t) { return t > 0 ? 1e9 / static_cast<double>(t) : 0.0; };
  const size_t n = ns.size();
  const double median = n % 2 ? static_cast<double>(ns[n / 2]) : (ns[n / 2 - 1] + ns[n / 2]) / 2.0;
  return Rates{median > 0 ? 1e9 / median : 0.0, fps(ns.back())};
}

int64_t PeakMemoryBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<int64_t>(usage.ru_maxrss) * 1024;  // Linux gives kilobytes
}

// perSecond and framesPerSecond run in parallel: entry i of each describes the same block of
// frames.
struct Summary {
  int64_t frames;
  double wallSeconds, showSeconds, fps;
  Rates all;
  std::vector<Rates> perSecond;
  std::vector<int64_t> framesPerSecond;
};

Summary Summarise(const BenchRecord& b) {
  Summary s{};
  s.frames = static_cast<int64_t>(b.frameNs.size());
  // Measured between clock readings, so it includes the bookkeeping between frames that the single
  // frame times leave out.
  s.wallSeconds = static_cast<double>(b.lastNs - b.startNs) / 1e9;
  s.showSeconds = StepSeconds(s.frames);  // one frame a step
  s.fps = s.wallSeconds > 0 ? s.frames / s.wallSeconds : 0.0;
  s.all = RatesOf(b.frameNs);
  for (size_t from = 0; from < b.frameNs.size(); from += STEPS_PER_SECOND) {
    // The last block may be short. At 50 steps a second, 120 frames would give blocks of 50, 50
    // and 20, which is why the frame count is kept beside the rates.
    const size_t to = std::min(b.frameNs.size(), from + STEPS_PER_SECOND);
    s.perSecond.push_back(RatesOf(std::vector<int64_t>(b.frameNs.begin() + from, b.frameNs.begin() + to)));
    s.framesPerSecond.push_back(static_cast<int64_t>(to - from));
  }
  return s;
}

void PrintText(std::FILE* out, const Summary& s, int32_t exitStatus) {
  const DisplaySettings& d = shellState.settings;
  std::fprintf(out, "velmora bench: %dx%d, %.2f s of show, %lld frames in %.3f s: %.1f frames/s\n",
               d.screenWidth, d.screenHeight, s.showSeconds, static_cast<long long>(s.frames), s.wallSeconds,
               s.fps);
  std::fprintf(out, "frames/s over the run: median %.1f, worst frame %.1f\n", s.all.medianFps,
               s.all.worstFps);
  std::fprintf(out, "%8s %8s %12s %12s\n", "second", "frames", "median fps", "worst fps");
  for (size_t i = 0; i < s.perSecond.size(); i++)
    std::fprintf(out, "%8zu %8lld %12.1f %12.1f\n", i + 1, static_cast<long long>(s.framesPerSecond[i]),
                 s.perSecond[i].medianFps, s.perSecond[i].worstFps);
  std::fprintf(out, "StackHeap high-water mark: %d bytes\n", stackHeap.maxFill);
  std::fprintf(out, "peak memory: %lld bytes\n", static_cast<long long>(PeakMemoryBytes()));
  std::fprintf(out, "exit status: %d\n", exitStatus);
}

// Writes one object on a single line in three pieces. The comma goes before each entry but the
// first, so an array of any length stays valid JSON.
void PrintJson(std::FILE* out, const Summary& s, int32_t exitStatus) {
  const DisplaySettings& d = shellState.settings;
  std::fprintf(out,
               "{\"width\":%d,\"height\":%d,\"showSeconds\":%.2f,\"frames\":%lld,\"wallSeconds\":%.6f,"
               "\"fps\":%.3f,\"medianFps\":%.3f,\"worstFps\":%.3f,\"perSecond\":[",
               d.screenWidth, d.screenHeight, s.showSeconds, static_cast<long long>(s.frames), s.wallSeconds,
               s.fps, s.all.medianFps, s.all.worstFps);
  for (size_t i = 0; i < s.perSecond.size(); i++)
    std::fprintf(out, "%s{\"second\":%zu,\"frames\":%lld,\"medianFps\":%.3f,\"worstFps\":%.3f}", i ? "," : "",
                 i + 1, static_cast<long long>(s.framesPerSecond[i]), s.perSecond[i].medianFps,
                 s.perSecond[i].worstFps);
  std::fprintf(out, "],\"stackHeapHighWater\":%d,\"peakMemoryBytes\":%lld,\"exitStatus\":%d}\n",
               stackHeap.maxFill, static_cast<long long>(PeakMemoryBytes()), exitStatus);
}

// Turns a rate back into a frame time. The 0 that stands for "no rate" stays 0.
double MsOf(double fps) { return fps > 0 ? 1000.0 / fps : 0.0; }

std::string PlotTitle(const Summary& s) {
  const DisplaySettings& d = shellState.settings;
  char text[160];
  std::snprintf(text, sizeof text,
                "velmora bench: %dx%d, %.2f s of show, %.1f frames/s (median frame %.2f ms)", d.screenWidth,
                d.screenHeight, s.showSeconds, s.fps, MsOf(s.all.medianFps));
  return text;
}

}  // namespace

void BenchBegin(int32_t json, const char* plot) {
  BenchRecord& b = shellState.bench;
  b = BenchRecord{};
  b.json = json;
  // Only the pointer is kept, so the path must stay valid until BenchReport has used it.
  b.plot = plot;
  b.savedStdout = ConsoleHoldStdout();
  // Reserved up front so that growing the vector does not disturb the timed frames.
  b.frameNs.reserve(static_cast<size_t>(STEPS_PER_SECOND) * 600);  // grows past ten minutes of show
}

void BenchStartClock() {
  BenchRecord& b = shellState.bench;
  // Both start equal, so the first frame is measured from here and start-up time is left out.
  b.startNs = b.lastNs = SteadyNowNs();
}

void BenchAfterFrame(int64_t stepsRun) {
  BenchRecord& b = shellState.bench;
  // Read before anything else, so the work below is not charged to the frame that just ended.
  const int64_t now = SteadyNowNs();
  b.frameNs.push_back(now - b.lastNs);
  if (b.plot) {
    const char* label = LastLabelPassed();
    // The timeline reports the same label frame after frame. A mark is added only when the name
    // differs from the last one recorded, so a label passed twice in a row gives one mark.
    if (label && (b.labels.empty() || std::strcmp(b.labels.back().name, label) != 0)) {
      // The frame was already pushed, so size minus one is its index, counted from 0.
      BenchLabelMark mark{static_cast<int64_t>(b.frameNs.size()) - 1, {}};
      std::snprintf(mark.name, sizeof mark.name, "%s", label);
      b.labels.push_back(mark);
    }
    b.heapLastBytes = StackHeapUsedBytes();  // the shutdown frees it all before the report
    // One sample at the end of each full second. BenchReport adds the sample for a partial one.
    if (b.frameNs.size() % STEPS_PER_SECOND == 0) b.heapBytes.push_back(b.heapLastBytes);
  }
  b.lastNs = SteadyNowNs();  // the plot's bookkeeping is no part of the next frame
  RunLimitsAfterFrame(stepsRun);
}

int BenchReport(int32_t exitStatus) {
  BenchRecord& b = shellState.bench;
  // Comes first, so that standard output is given back even when no frame was recorded, and the
  // report goes to the real stream.
  ConsoleGiveBackStdout(b.savedStdout);
  if (b.frameNs.empty()) return 1;  // the show never ran: its error says why
  const Summary s = Summarise(b);
  if (b.json)
    PrintJson(stdout, s, exitStatus);
  else
    PrintText(stdout, s, exitStatus);
  std::fflush(stdout);
  if (!b.plot) return 1;
  // Full seconds already have a sample. With blocks of 50, 50 and 20 frames there are two samples
  // for three entries, and the last reading fills the third.
  if (b.heapBytes.size() < s.perSecond.size()) b.heapBytes.push_back(b.heapLastBytes);  // a last part second
  BenchPlotData plot;
  plot.title = PlotTitle(s);
  for (size_t i = 0; i < s.perSecond.size(); i++)
    plot.seconds.push_back(BenchPlotSecond{MsOf(s.perSecond[i].medianFps), MsOf(s.perSecond[i].worstFps),
                                           i < b.heapBytes.size() ? b.heapBytes[i] : 0});
  // Frame indices become seconds of show, the same scale as the plot's horizontal axis.
  for (const BenchLabelMark& mark : b.labels)
    plot.labels.push_back(BenchPlotLabel{StepSeconds(mark.frame), mark.name});
  if (WriteBenchPlot(b.plot, plot)) return 1;
  // Goes to standard error, so standard output holds nothing but the report.
  std::fprintf(stderr, "velmora: the plot could not be written to %s\n", b.plot);
  return 0;
}
