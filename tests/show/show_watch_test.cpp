// The bundled show watched whole as an audience sees it: captured from its
// data.vm at 320 x 240 to its end, every frame read back. It fails on a
// picture that stands still for more than 3 s (the final hold aside), on a
// black screen for more than 0.5 s between its first and its last picture,
// and on more than three general flashes in any one second, naming the music
// time of each; and it checks that the show's script uses every effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fx/fx.h"
#include "golden_frames.h"
#include "show_capture.h"

namespace {

namespace fs = std::filesystem;

constexpr int FRAMES_PER_SECOND = 50;
constexpr int MAX_FROZEN_FRAMES = 3 * FRAMES_PER_SECOND;
constexpr int MAX_BLACK_FRAMES = FRAMES_PER_SECOND / 2;
constexpr int BLACK_BELOW = 8;  // every channel of every pixel below this: a black frame
// A general flash: a pair of opposing changes of the frame's mean relative
// luminance by at least a tenth, the darker state below 0.80.
constexpr double FLASH_CHANGE = 0.1;
constexpr double FLASH_DARKER_BELOW = 0.8;
constexpr int MAX_FLASHES_A_SECOND = 3;

struct FrameFacts {
  uint64_t hash;
  bool black;
  double luminance;  // mean relative luminance, 0 to 1
};

double LinearChannel(int value) {
  const double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

FrameFacts FactsOf(const std::vector<uint32_t>& pixels) {
  static const std::vector<double> linear = [] {
    std::vector<double> table(256);
    for (int i = 0; i < 256; ++i) table[i] = LinearChannel(i);
    return table;
  }();
  bool black = true;
  double sum = 0;
  for (uint32_t p : pixels) {
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    black = black && r < BLACK_BELOW && g < BLACK_BELOW && b < BLACK_BELOW;
    sum += 0.2126 * linear[r] + 0.7152 * linear[g] + 0.0722 * linear[b];
  }
  return FrameFacts{HashFrame(pixels), black, sum / static_cast<double>(pixels.size())};
}

// Frame i of the list is frame_{i+1}.png, shown from music time (i+1)/50 s.
double MusicTime(int frame) { return (frame + 1) / static_cast<double>(FRAMES_PER_SECOND); }

struct FrameRun {
  int first, count;
};

std::string Describe(const char* what, const FrameRun& run) {
  char text[96];
  std::snprintf(text, sizeof text, "%s %d frames at %.2f-%.2f s", what, run.count, MusicTime(run.first),
                MusicTime(run.first + run.count));
  return text;
}

// Runs of the same picture longer than the limit, but for the one the show ends on.
std::vector<FrameRun> FrozenRuns(const std::vector<FrameFacts>& frames) {
  std::vector<FrameRun> runs;
  for (int first = 0, end; first < static_cast<int>(frames.size()); first = end) {
    for (end = first + 1; end < static_cast<int>(frames.size()) && frames[end].hash == frames[first].hash;)
      ++end;
    if (end - first > MAX_FROZEN_FRAMES && end < static_cast<int>(frames.size()))
      runs.push_back({first, end - first});
  }
  return runs;
}

// Runs of black frames longer than the limit between the first and the last
// frame that is not black (the fades in and out of the show stay out).
std::vector<FrameRun> BlackRuns(const std::vector<FrameFacts>& frames) {
  std::vector<FrameRun> runs;
  const auto lit = [](const FrameFacts& f) { return !f.black; };
  const auto begin = std::find_if(frames.begin(), frames.end(), lit);
  const auto last = std::find_if(frames.rbegin(), frames.rend(), lit);
  if (begin == frames.end()) return runs;
  const int from = static_cast<int>(begin - frames.begin());
  const int to = static_cast<int>(frames.rend() - last);  // one past the last lit frame
  for (int first = from, end; first < to; first = end) {
    for (end = first + 1; end < to && frames[end].black == frames[first].black;) ++end;
    if (frames[first].black && end - first > MAX_BLACK_FRAMES) runs.push_back({first, end - first});
  }
  return runs;
}

// The frames at which a change of the mean luminance counted for a flash
// ends: the curve is cut at its turns, each piece from one turn to the next
// rising or falling by at least FLASH_CHANGE; a piece counts when its darker
// end is below FLASH_DARKER_BELOW.
std::vector<int> FlashChanges(const std::vector<double>& luminance) {
  std::vector<int> changes;
  if (luminance.empty()) return changes;
  int trend = 0;  // +1 rising, -1 falling, 0 before the first whole change
  int low = 0, high = 0, extreme = 0;
  double turn = luminance[0];
  const auto counts = [&](double a, double b) { return std::min(a, b) < FLASH_DARKER_BELOW; };
  for (int i = 1; i < static_cast<int>(luminance.size()); ++i) {
    const double l = luminance[i];
    if (trend == 0) {
      if (l < luminance[low]) low = i;
      if (l > luminance[high]) high = i;
      if (luminance[high] - luminance[low] >= FLASH_CHANGE) {
        trend = high > low ? 1 : -1;
        turn = luminance[std::min(low, high)];
        extreme = std::max(low, high);
      }
    } else if (trend * (l - luminance[extreme]) > 0) {
      extreme = i;
    } else if (trend * (luminance[extreme] - l) >= FLASH_CHANGE) {
      if (counts(turn, luminance[extreme])) changes.push_back(extreme);
      turn = luminance[extreme];
      trend = -trend;
      extreme = i;
    }
  }
  if (trend != 0 && std::abs(luminance[extreme] - turn) >= FLASH_CHANGE && counts(turn, luminance[extreme]))
    changes.push_back(extreme);
  return changes;
}

// The first frame of each second (50 frames) holding more than three
// flashes' worth of changes; the next second looked at begins after it.
std::vector<int> FlashingSeconds(const std::vector<int>& changes) {
  std::vector<int> seconds;
  const size_t most = 2 * MAX_FLASHES_A_SECOND;
  for (size_t i = 0; i + most < changes.size();) {
    if (changes[i + most] - changes[i] < FRAMES_PER_SECOND) {
      seconds.push_back(changes[i]);
      const int next = changes[i] + FRAMES_PER_SECOND;
      while (i < changes.size() && changes[i] < next) ++i;
    } else {
      ++i;
    }
  }
  return seconds;
}

// A luminance curve from a list of (level, frames) steps.
std::vector<double> Curve(std::initializer_list<std::pair<double, int>> steps) {
  std::vector<double> curve;
  for (const auto& [level, frames] : steps) curve.insert(curve.end(), frames, level);
  return curve;
}

TEST(ShowWatchMeasureTest, CountsFlashesAsOpposingChangesOfATenthWithTheDarkerBelowFourFifths) {
  struct Case {
    const char* what;
    std::vector<double> curve;
    size_t changes;
    size_t flashingSeconds;
  };
  std::vector<double> fade(200);
  for (size_t i = 0; i < fade.size(); ++i) fade[i] = i / 200.0;
  std::vector<double> ripple(200);
  for (size_t i = 0; i < ripple.size(); ++i) ripple[i] = 0.4 + (i % 2 ? 0.04 : 0.0);
  const Case cases[] = {
      {"a fade up", fade, 1, 0},
      {"a flicker smaller than a tenth", ripple, 0, 0},
      // The break's strobe: the screen inverted for 13 frames out of 26.
      {"two flashes a second",
       Curve({{0.02, 13}, {0.86, 13}, {0.02, 13}, {0.86, 13}, {0.02, 13}, {0.86, 13}, {0.02, 50}}), 6, 0},
      {"four flashes a second",
       Curve({{0.02, 6},
              {0.86, 6},
              {0.02, 6},
              {0.86, 6},
              {0.02, 6},
              {0.86, 6},
              {0.02, 6},
              {0.86, 6},
              {0.02, 50}}),
       8, 1},
      {"four flashes a second, both states bright",
       Curve({{0.85, 6},
              {0.98, 6},
              {0.85, 6},
              {0.98, 6},
              {0.85, 6},
              {0.98, 6},
              {0.85, 6},
              {0.98, 6},
              {0.85, 50}}),
       0, 0},
      {"four flashes spread over two seconds",
       Curve({{0.1, 12},
              {0.5, 12},
              {0.1, 12},
              {0.5, 12},
              {0.1, 12},
              {0.5, 12},
              {0.1, 12},
              {0.5, 12},
              {0.1, 12}}),
       8, 0},
  };
  for (const Case& c : cases) {
    const std::vector<int> changes = FlashChanges(c.curve);
    EXPECT_EQ(changes.size(), c.changes) << c.what;
    EXPECT_EQ(FlashingSeconds(changes).size(), c.flashingSeconds) << c.what;
  }
}

TEST(ShowWatchTest, EverySecondMovesNoneGoesBlackAndNoneFlashesTooOften) {
  const ShowSize size{320, 240};
  ASSERT_TRUE(fs::exists(fs::path(VELMORA_BINARY_DIR) / "demo-vm/data.vm"))
      << "the show's archive is built with the project";
  const fs::path dir = fs::path(VELMORA_BINARY_DIR) / ("tests/show/watch_" + SizeName(size));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const ProgramResult run = CaptureShow(dir, "--size " + SizeName(size));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("- still"), std::string::npos) << "the show ends with blocks held:\n"
                                                           << run.output;

  std::vector<FrameFacts> frames;
  std::vector<double> luminance;
  for (int i = 1;; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", i);
    if (!fs::exists(dir / "out" / name)) break;
    const std::vector<uint32_t> pixels = ReadFrame(dir / "out" / name, size.width, size.height);
    ASSERT_FALSE(pixels.empty()) << name << " is not a " << SizeName(size) << " PNG";
    frames.push_back(FactsOf(pixels));
    luminance.push_back(frames.back().luminance);
  }
  const double seconds = frames.size() / static_cast<double>(FRAMES_PER_SECOND);
  EXPECT_GE(seconds, 150.0) << "the show runs two and a half to three minutes";
  EXPECT_LE(seconds, 180.0) << "the show runs two and a half to three minutes";

  std::ostringstream faults;
  for (const FrameRun& r : FrozenRuns(frames)) faults << Describe("the same picture for", r) << '\n';
  for (const FrameRun& r : BlackRuns(frames)) faults << Describe("black for", r) << '\n';
  for (int first : FlashingSeconds(FlashChanges(luminance))) {
    char text[96];
    std::snprintf(text, sizeof text, "more than %d flashes in the second from %.2f s", MAX_FLASHES_A_SECOND,
                  MusicTime(first));
    faults << text << '\n';
  }
  EXPECT_EQ(faults.str(), "") << "frames in " << (dir / "out").string();
  if (!HasFailure()) fs::remove_all(dir);
}

// Every effect type is switched on somewhere in the show's script.
TEST(ShowWatchTest, TheScriptUsesEveryEffect) {
  const fs::path demo = fs::path(VELMORA_BINARY_DIR) / "demo";
  std::string script;
  for (const auto& entry : fs::directory_iterator(demo))
    if (entry.path().extension() == ".scr") {
      std::ifstream in(entry.path());
      script.append(std::istreambuf_iterator<char>(in), {});
    }
  ASSERT_NE(script.find("StartMidi"), std::string::npos) << "the show's script is built with the project";
  for (int i = 0; i < FX_TYPE_COUNT; ++i) {
    const std::string on = std::string("FxOn(") + FxTypes()[i].name;
    bool used = false;
    for (size_t at = script.find(on); at != std::string::npos && !used; at = script.find(on, at + 1)) {
      const char next = script[at + on.size()];
      used = next == ',' || next == ')';
    }
    EXPECT_TRUE(used) << "no FxOn(" << FxTypes()[i].name << ") in the show";
  }
}

}  // namespace
