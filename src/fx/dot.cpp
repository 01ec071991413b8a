// "dot": a mosaic of round dots, each in the average colour of its block.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/fixmath.h"
#include "core/stackheap.h"
#include "fx/effects.h"
#include "fx/instance_count.h"
#include "fx/pixel_filters.h"
#include "script/check.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/number.h"
#include "script/script_state.h"

void BuildDotMask(uint8_t* mask, int32_t width, int32_t height) {
  const int32_t e = width / 2;
  const float g = 0.25f * static_cast<float>(e);
  const int32_t centreRow = height / 2;
  for (int32_t i = 0; i < height; ++i)
    for (int32_t j = 0; j < width; ++j) {
      const float dx = static_cast<float>(e - j), dy = static_cast<float>(centreRow - i);
      const float r = std::sqrt(dx * dx + dy * dy);
      float h = 256.0f - 256.0f * (r - static_cast<float>(e) + g) / g;
      if (h < 0.0f) h = 0.0f;
      if (h > 255.0f) h = 255.0f;
      mask[i * width + j] = static_cast<uint8_t>(TruncToInt(255.0f - h));
    }
}

void DotMosaic(uint32_t* pixels, int32_t width, int32_t height, const uint8_t* mask, int32_t blockWidth,
               int32_t blockHeight) {
  const FilterKernels& kernels = ActiveFilters();
  for (int32_t y0 = 0; y0 < height; y0 += blockHeight) {
    const int32_t rows = height - y0 < blockHeight ? height - y0 : blockHeight;
    for (int32_t x0 = 0; x0 < width; x0 += blockWidth) {
      const int32_t columns = width - x0 < blockWidth ? width - x0 : blockWidth;
      uint32_t* block = pixels + static_cast<int64_t>(y0) * width + x0;
      uint64_t sums[3] = {0, 0, 0};
      for (int32_t i = 0; i < rows; ++i)
        kernels.dotSumRow(block + static_cast<int64_t>(i) * width, columns, sums);
      const uint64_t n = static_cast<uint64_t>(rows) * static_cast<uint64_t>(columns);
      const auto average = static_cast<uint32_t>(sums[0] / n | (sums[1] / n) << 8 | (sums[2] / n) << 16);
      for (int32_t i = 0; i < rows; ++i)
        kernels.dotPaintRow(block + static_cast<int64_t>(i) * width, columns, mask + int64_t{i} * blockWidth,
                            average);
    }
  }
}

namespace {

struct DotState {
  int32_t width, height;  // dot block in frame pixels
  uint8_t* mask;          // width x height bytes; null draws nothing
  int32_t instances;      // the last off frees the mask
};

DotState dotState;

void Reset() { dotState = DotState{}; }

// The block size in frame pixels of a frame of frameWidth x frameHeight from
// sizes given in a 320 x 240 screen; 0 where the mask or the averages could
// not be formed (the mask divides by a quarter of half the width, the
// averages by the block's size).
int SizeFrom(const CommandArguments& args, int32_t frameWidth, int32_t frameHeight, int32_t* width,
             int32_t* height) {
  *width = TruncToInt(ReadNumber(args.text[1]) * static_cast<float>(frameWidth) / 320.0f);
  *height = TruncToInt(ReadNumber(args.text[2]) * static_cast<float>(frameHeight) / 240.0f);
  return *width >= 2 && *height >= 1;
}

constexpr const char* WRONG_SIZE_TEXT = "Wrong size in FX 'dot'";

void On(void*, const CommandArguments& args) {
  int32_t width, height;
  if (!SizeFrom(args, scriptState.engineWidth, scriptState.engineHeight, &width, &height)) {
    ScriptException(WRONG_SIZE_TEXT);
    return;
  }
  DotState& s = dotState;
  ++s.instances;
  if (s.mask) pfree(s.mask);  // a later on replaces the earlier one's dots
  s.width = width;
  s.height = height;
  const int64_t size = int64_t{width} * height;
  // No report of its own when there is no mask: the dots are then not drawn.
  s.mask = size <= INT32_MAX ? static_cast<uint8_t*>(pmalloc(static_cast<int32_t>(size))) : nullptr;
  if (s.mask) BuildDotMask(s.mask, width, height);
}

void Off(void*) {
  DotState& s = dotState;
  if (!LastInstanceOff(s.instances)) return;
  if (s.mask) pfree(s.mask);
  s.mask = nullptr;
}

void Draw(void*, const FxDraw& target) {
  const DotState& s = dotState;
  if (s.mask) DotMosaic(target.frame, target.width, target.height, s.mask, s.width, s.height);
}

// Check mode runs before a frame size is chosen: the sizes are tried at each
// size the show offers, and those that would be refused are named.
void Check(const CommandArguments& args) {
  static constexpr int32_t SIZES[][2] = {{640, 480}, {400, 300}, {320, 240}};
  char refused[64] = "";
  for (const auto& size : SIZES) {
    int32_t width, height;
    if (SizeFrom(args, size[0], size[1], &width, &height)) continue;
    const size_t used = std::strlen(refused);
    std::snprintf(refused + used, sizeof refused - used, "%s%i x %i", used ? ", " : "", size[0], size[1]);
  }
  if (refused[0]) CheckProblem("%s (at %s)", WRONG_SIZE_TEXT, refused);
}

}  // namespace

const FxOps FX_DOT = {
    .on = On,
    .off = Off,
    .draw = Draw,
    .reset = Reset,
    .onArgs = 3,
    .onForm = "FxOn(dot, WIDTH, HEIGHT)",
    .checkOn = Check,
};
