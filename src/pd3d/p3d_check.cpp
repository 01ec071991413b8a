/*
 * Loads a P3D set on trial and then puts the texture table and load settings back. WithCheckedSet
 * swaps in the caller's texture sink and quiet loading, reads the file, lets the callback look at
 * the result, and frees what the load took. CheckP3dFile builds on it and adds texture problems
 * and a refusal by the loader into one count.
 */
#include "pd3d/p3d_check.h"

#include "core/stackheap.h"
#include "pd3d/pd3d.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/texture.h"

namespace {

struct CountingSink {
  const ProblemSink* sink;
  int count;
};

void CountAndPass(void* context, const char* text) {
  CountingSink& c = *static_cast<CountingSink*>(context);
  c.sink->report(c.sink->context, text);
  ++c.count;
}

}  // namespace

int WithCheckedSet(const char* file, const ProblemSink& textureSink, CheckedSetUse use, void* context) {
  Pd3dState& s = pd3dState;
  // An empty texture table is taken to mean that the engine is not started.
  const bool started = s.textureCount > 0;
  if (!started) {
    Pd3dStateReset();
    constexpr int32_t side = 4;
    auto* standIn = static_cast<uint32_t*>(pmalloc(side * side * 4));
    if (!standIn || AddPermanentSlot(standIn, side, side, "") != 0) return 0;
  }
  const int32_t firstSlot = s.textureCount;
  // Loads may also take slots freed earlier: those get their texels back too.
  bool wasEmpty[TEXTURE_SLOTS] = {};
  for (int32_t i = 1; i < firstSlot; ++i) wasEmpty[i] = !s.textures[i].pixels;
  const ProblemSink savedSink = s.textureSink;
  const int32_t savedQuiet = s.quietLoads;
  s.textureSink = textureSink;
  s.quietLoads = 1;
  pd3d_object set{};
  const int read = ReadP3dFile(&set, file);
  // Must run before FreeSet and the final reset, while the set and loadProblem still hold this
  // load's result.
  use(set, read, context);
  FreeSet(&set);
  s.textureSink = savedSink;
  s.quietLoads = savedQuiet;
  // With 5 slots before and 8 after the load, slots 7, 6 and 5 are freed if still filled, and the
  // count returns to 5.
  for (int32_t i = s.textureCount - 1; i >= firstSlot; --i)
    if (s.textures[i].pixels) FreeTexture(i);
  for (int32_t i = 1; i < firstSlot; ++i)
    if (wasEmpty[i] && s.textures[i].pixels) FreeTexture(i);
  s.textureCount = firstSlot;
  if (!started) {
    FreeTexture(0);
    Pd3dStateReset();
  }
  return read;
}

int CheckP3dFile(const char* file, const ProblemSink& sink) {
  struct Check {
    const char* file;
    CountingSink counting;
  };
  Check check{file, CountingSink{&sink, 0}};
  const auto report = [](pd3d_object&, int read, void* context) {
    Check& c = *static_cast<Check*>(context);
    if (read) return;
    ReportProblem(*c.counting.sink, "is refused by the loader: %s (the show says \"File '%s' not found!\")",
                  pd3dState.loadProblem, c.file);
    // Counted by hand, because this report goes straight to the caller's sink and not through
    // CountAndPass.
    ++c.counting.count;
  };
  WithCheckedSet(file, ProblemSink{CountAndPass, &check.counting}, report, &check);
  return check.counting.count;
}
