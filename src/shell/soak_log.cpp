/*
 * Writes a line of clock, memory and heap figures when the log opens, when the script has jumped
 * back and when the log closes. SoakLogAfterFrame gathers the figures in shellState.soak, and
 * WriteLine prints them and starts a new interval. SoakLogAfterFrame also applies the run limits,
 * so it does its work even with no log open.
 */
#include "shell/soak_log.h"

#include <unistd.h>

#include <cstdio>

#include "core/fatal.h"
#include "core/stackheap.h"
#include "script/script.h"
#include "script/script_state.h"
#include "shell/main_loop.h"
#include "shell/run_limits.h"
#include "shell/shell_state.h"
#include "sound/clock.h"

namespace {

constexpr double TICKS_TO_MS = TICK_SECONDS * 1000.0;

int64_t ResidentKiB() {
  long pages = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  // The second field of statm counts resident pages: 1000 pages of 4096 bytes are 4000 KiB. A
  // result of -1 means the figure could not be read.
  return read == 2 ? static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE) / 1024 : -1;
}

void WriteLine(const char* what, int64_t steps) {
  SoakRecord& s = shellState.soak;
  const double wall = static_cast<double>(SteadyNowNs() - s.startNs) / 1e9;
  // With no frame since the last line, the extremes still hold their INT64 start values, which
  // would print as nonsense.
  if (s.framesSinceLine == 0) s.minLead = s.maxLead = 0;
  std::fprintf(s.file, "%-5s %6lld %9.2f %9.2f %9.2f %9.2f %8.2f %8.2f %6lld %8lld %5d %5d %9d\n", what,
               static_cast<long long>(s.loops), wall, static_cast<double>(ScriptTime()),
               static_cast<double>(s.clockTicks) * TICK_SECONDS,
               static_cast<double>(steps * STEP_TICKS) * TICK_SECONDS,
               static_cast<double>(s.minLead) * TICKS_TO_MS, static_cast<double>(s.maxLead) * TICKS_TO_MS,
               static_cast<long long>(s.framesSinceLine), static_cast<long long>(ResidentKiB()),
               stackHeap.n_elements, StackHeapUsedCount(), stackHeap.maxFill);
  // Flushed line by line, so a run that is killed keeps the lines written so far.
  std::fflush(s.file);
  s.framesSinceLine = 0;
  s.minLead = INT64_MAX;
  s.maxLead = INT64_MIN;
}

}  // namespace

int SoakLogOpen(const char* path) {
  SoakRecord& s = shellState.soak;
  s = SoakRecord{};
  s.file = std::fopen(path, "w");
  if (!s.file) {
    std::fprintf(stderr, "velmora: can't write the soak log %s\n", path);
    return 0;
  }
  s.startNs = SteadyNowNs();
  s.minLead = INT64_MAX;
  s.maxLead = INT64_MIN;
  // lead: the music clock minus the picture's step position after each frame's steps (ms).
  std::fprintf(s.file, "%-5s %6s %9s %9s %9s %9s %8s %8s %6s %8s %5s %5s %9s\n", "#what", "loop", "wall_s",
               "script_s", "clock_s", "picture_s", "leadmin", "leadmax", "frames", "rss_kib", "elems", "used",
               "maxfill");
  WriteLine("start", 0);
  return 1;
}

void SoakLogAfterFrame(int64_t steps) {
  RunLimitsAfterFrame(steps);
  SoakRecord& s = shellState.soak;
  if (!s.file) return;
  const int32_t now = TimerTicks();
  // The unsigned difference follows the clock over its 32-bit wrap: from 2147483647 to -2147483648
  // counts as 1 tick. It holds as long as fewer than 2^31 ticks pass between two frames.
  s.clockTicks += static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(s.lastClock));
  s.lastClock = now;
  // Positive when the music clock is ahead of the picture, negative when the picture is ahead.
  const int64_t lead = s.clockTicks - steps * STEP_TICKS;
  if (lead < s.minLead) s.minLead = lead;
  if (lead > s.maxLead) s.maxLead = lead;
  s.framesSinceLine++;
  s.steps = steps;
  // Several jumps within one frame give a single line and raise loops by one.
  if (scriptState.jumpsBack != s.lastJumpsBack) {
    s.lastJumpsBack = scriptState.jumpsBack;
    s.loops++;
    WriteLine("loop", steps);
  }
}

void SoakLogClose() {
  SoakRecord& s = shellState.soak;
  if (!s.file) return;
  // No step count is passed in at the end, so the one stored by the last frame is used.
  WriteLine("end", s.steps);
  if (std::fclose(s.file) != 0)
    std::fprintf(stderr, "velmora: the soak log could not be written completely\n");
  // With the pointer cleared, a second close does nothing and later frames skip the log.
  s.file = nullptr;
}
