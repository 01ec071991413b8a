// "glanz": a soft sparkle on each pure-white pixel, at most one per 8 x 8 block.

#include <cmath>

#include "core/fixmath.h"
#include "core/stackheap.h"
#include "fx/effects.h"
#include "fx/instance_count.h"
#include "fx/pixel_filters.h"
#include "pd3d/saturate.h"
#include "script/exception.h"

void BuildGlanzSpot(uint8_t* spot) {
  for (int32_t i = 0; i < GLANZ_SPOT_SIZE; ++i)
    for (int32_t j = 0; j < GLANZ_SPOT_SIZE; ++j) {
      const float dx = static_cast<float>(j - 16), dy = static_cast<float>(i - 16);
      const int32_t v = TruncToInt((16.0f - std::sqrt(dx * dx + dy * dy)) * 4.0f);
      spot[i * GLANZ_SPOT_SIZE + j] = static_cast<uint8_t>(v < 1 ? 0 : v);
    }
}

namespace {

// The first white pixel of the 8 x 8 block at (x0, y0), or false.
bool FindWhite(const FilterKernels& kernels, const uint32_t* pixels, int32_t width, int32_t x0, int32_t y0,
               int32_t* x, int32_t* y) {
  for (int32_t j = y0; j < y0 + 8; ++j) {
    const int32_t i = kernels.firstWhiteOf8(pixels + static_cast<int64_t>(j) * width + x0);
    if (i >= 0) {
      *x = x0 + i;
      *y = j;
      return true;
    }
  }
  return false;
}

}  // namespace

int32_t FindGlanzSpots(const uint32_t* pixels, int32_t width, int32_t height, int32_t* xs, int32_t* ys,
                       int32_t capacity) {
  const FilterKernels& kernels = ActiveFilters();
  int32_t found = 0;
  for (int32_t y0 = 8; y0 < height - 8; y0 += 8)
    for (int32_t x0 = 8; x0 < width - 8; x0 += 8) {
      int32_t x, y;
      if (found < capacity && FindWhite(kernels, pixels, width, x0, y0, &x, &y)) {
        xs[found] = x;
        ys[found] = y;
        ++found;
      }
    }
  return found;
}

namespace {

struct GlanzState {
  uint8_t spot[GLANZ_SPOT_SIZE * GLANZ_SPOT_SIZE];
  int32_t* xs;  // GLANZ_MAX_SPOTS positions each, from the first on to the last off
  int32_t* ys;
  int32_t instances;
};

GlanzState glanzState;

void Reset() { glanzState = GlanzState{}; }

void FreeLists(GlanzState& s) {
  if (s.xs) pfree(s.xs);
  if (s.ys) pfree(s.ys);
  s.xs = s.ys = nullptr;
}

void On(void*, const CommandArguments&) {
  GlanzState& s = glanzState;
  BuildGlanzSpot(s.spot);
  if (!s.xs) {
    s.xs = static_cast<int32_t*>(pmalloc(GLANZ_MAX_SPOTS * sizeof(int32_t)));
    s.ys = s.xs ? static_cast<int32_t*>(pmalloc(GLANZ_MAX_SPOTS * sizeof(int32_t))) : nullptr;
    if (!s.ys) {
      FreeLists(s);
      ScriptException("Glanz_on: error at InitGlanz!");
      return;
    }
  }
  ++s.instances;
}

void Off(void*) {
  GlanzState& s = glanzState;
  if (!LastInstanceOff(s.instances)) return;
  FreeLists(s);
}

// All white pixels are found before any spot is added, so a glow never
// lights up as white a pixel that was not.
void Draw(void*, const FxDraw& target) {
  GlanzState& s = glanzState;
  if (!s.xs) return;
  const int32_t found =
      FindGlanzSpots(target.frame, target.width, target.height, s.xs, s.ys, GLANZ_MAX_SPOTS);
  constexpr int32_t half = GLANZ_SPOT_SIZE / 2;
  for (int32_t i = 0; i < found; ++i)
    AddGreyRect(target.frame, target.width, target.height, s.xs[i] - half, s.ys[i] - half, s.spot,
                GLANZ_SPOT_SIZE, GLANZ_SPOT_SIZE);
}

}  // namespace

const FxOps FX_GLANZ = {
    .on = On,
    .off = Off,
    .draw = Draw,
    .reset = Reset,
};
