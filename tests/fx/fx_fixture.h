#pragma once
// The script engine with the effect commands plugged in, as the show runs
// them, and "paint" elements that fill the frame of their universe with a
// known pattern, so that each effect's result can be computed beside it.

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/stackheap.h"
#include "fx/fx.h"
#include "pd3d/script_fixture.h"
#include "script/check.h"
#include "script/command.h"
#include "script/universe.h"

// A pseudo-random pixel, all four bytes, from a seed and an index.
inline uint32_t PatternPixel(uint32_t seed, int32_t i) {
  uint32_t x = seed * 2654435761u ^ (static_cast<uint32_t>(i) + 0x9E3779B9u) * 40503u;
  x ^= x >> 15;
  x *= 2246822519u;
  x ^= x >> 13;
  return x;
}

inline std::vector<uint32_t> Pattern(uint32_t seed, int32_t count) {
  std::vector<uint32_t> pixels(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) pixels[static_cast<size_t>(i)] = PatternPixel(seed, i);
  return pixels;
}

class FxTest : public ScriptFixture {
 protected:
  struct Paint {
    uint32_t seed;
  };

  static void DrawPaint(int32_t, void* data) {
    const uint32_t seed = static_cast<Paint*>(data)->seed;
    const int32_t count = scriptState.engineWidth * scriptState.engineHeight;
    for (int32_t i = 0; i < count; ++i) scriptState.targetFrame[i] = PatternPixel(seed, i);
  }

  // The engine at w x h with the effects installed.
  void Start(int w = 64, int h = 48) {
    StartScript(w, h);
    RegisterFxCommands();
    SetElementOps(ELEMENT_PKF, ElementOps{.draw = DrawPaint});
  }

  // Runs one command entry as the timeline does.
  void Do(const std::string& text) {
    ASSERT_EQ(SplitCommand(text.c_str(), &scriptState.command), 1) << text;
    ExecuteCommand();
  }

  // Fixed steps: every universe steps its elements.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) StepUniverses();
  }

  // Appends a paint element to the universe (created when missing).
  void PaintUniverse(const char* universe, uint32_t seed) {
    if (FindUniverse(universe) < 0) Do(std::string("CreateUniverse(") + universe + ")");
    const int32_t selected = scriptState.selectedUniverse;
    scriptState.selectedUniverse = FindUniverse(universe);
    auto* paint = static_cast<Paint*>(pmalloc(sizeof(Paint)));
    paint->seed = seed;
    AppendElement(ELEMENT_PKF, paint);
    scriptState.selectedUniverse = selected;
  }

  // Frame buffer 1 set to the pattern of seed, then "global" drawn into it.
  std::vector<uint32_t> DrawOverPattern(uint32_t seed) {
    const int32_t count = width * height;
    for (int32_t i = 0; i < count; ++i) frame[i] = PatternPixel(seed, i);
    DrawFrame();
    return std::vector<uint32_t>(frame, frame + count);
  }

  // The script exception messages, in order.
  std::vector<std::string> Exceptions() const {
    std::vector<std::string> out;
    const std::string head = "** SCRIPT EXCEPTION **\nException: [";
    for (const std::string& r : seen) {
      if (r.rfind(head, 0) != 0) continue;
      out.push_back(r.substr(head.size(), r.rfind("] at relative time=") - head.size()));
    }
    return out;
  }

  // Check mode's lines for a script.
  static std::vector<std::string> Check(const std::string& script) {
    std::ofstream("test.scr") << script;
    testing::internal::CaptureStdout();
    CheckScript("test.scr");
    const std::string out = testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(out.substr(at, end - at));
    return lines;
  }

  // FX elements still live in a universe.
  int LiveFx(const char* universe) const {
    const Universe& u = scriptState.universes[FindUniverse(universe)];
    int n = 0;
    for (int32_t i = 0; i < u.elementCount; ++i) n += u.elements[i].kind == ELEMENT_FX;
    return n;
  }
};
