// "dither": noise over the picture, from a buffer of random bytes made once
// at init.

#include "core/fixmath.h"
#include "core/stackheap.h"
#include "fx/effects.h"
#include "fx/pixel_filters.h"
#include "pd3d/random.h"
#include "script/check.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/number.h"
#include "script/script_state.h"

void FillDitherNoise(uint8_t* noise, int32_t width, int32_t height, int32_t mode) {
  const int64_t size = int64_t{8} * width * height;
  for (int64_t k = 0; k < size; ++k) noise[k] = static_cast<uint8_t>(RandomBelow(256));
  if (mode != 1 && mode != 2) return;
  // Runs of 320 r bytes each take a quarter of themselves plus the byte at
  // their index divided by the run length; only the first half is smeared.
  const int64_t smeared = int64_t{4} * width * height;
  int32_t r = RandomBelow(64);
  int64_t start = 320 * r;
  while (start < size) {
    const int64_t run = 320 * r;
    for (int64_t k = start; k < start + run && k < smeared; ++k)
      noise[k] = static_cast<uint8_t>((noise[k] / 4 + noise[k / run]) % 256);
    r = RandomBelow(64);
    start += 320 * r;
  }
}

void DitherPass(uint32_t* pixels, int32_t count, uint8_t* noise, int32_t mode, int32_t k, int32_t offset) {
  if (mode == 2)
    ActiveFilters().luminanceNoise(pixels, count, noise + offset, k);
  else
    ActiveFilters().byteNoise(pixels, count, noise + offset, k);
}

namespace {

struct DitherState {
  int32_t mode;
  uint8_t* noise;  // 8 frames of bytes, from init to kill
  int32_t pixels;  // of the frame the noise was made for
};

DitherState ditherState;

void Reset() { ditherState = DitherState{}; }

void Init(const CommandArguments& args) {
  const int32_t mode = TruncToInt(ReadNumber(args.text[1]));
  if (mode < 0 || mode > 2) {
    ScriptException("Wrong mode in FX 'dither'");
    return;
  }
  const int32_t width = scriptState.engineWidth, height = scriptState.engineHeight;
  const int64_t size = int64_t{8} * width * height;
  DitherState& s = ditherState;
  s.noise = size <= INT32_MAX ? static_cast<uint8_t*>(pmalloc(static_cast<int32_t>(size))) : nullptr;
  if (!s.noise) {
    ScriptException("Dither: Out of mem!");
    return;
  }
  s.mode = mode;
  s.pixels = width * height;
  FillDitherNoise(s.noise, width, height, mode);
}

void Kill() {
  if (ditherState.noise) pfree(ditherState.noise);
  ditherState.noise = nullptr;
}

void Draw(void*, const FxDraw& target) {
  const DitherState& s = ditherState;
  const int32_t count = target.width * target.height;
  if (!s.noise || count > s.pixels) return;
  const int32_t k = RandomBelow(128);
  int32_t offset = RandomBelow(76800);
  // The read runs on for a frame of bytes. At the show's frame sizes every
  // offset leaves room for it in the 8 frames of noise; smaller frames keep
  // the offset within them.
  const int32_t lastOffset = 7 * s.pixels;
  if (offset > lastOffset) offset %= lastOffset + 1;
  DitherPass(target.frame, count, s.noise, s.mode, k, offset);
}

// Check mode: the mode init would refuse.
void Check(const CommandArguments& args) {
  const int32_t mode = TruncToInt(ReadNumber(args.text[1]));
  if (mode < 0 || mode > 2) CheckProblem("Wrong mode in FX 'dither'");
}

}  // namespace

const FxOps FX_DITHER = {
    .init = Init,
    .kill = Kill,
    .draw = Draw,
    .reset = Reset,
    .initArgs = 2,
    .initForm = "FxInit(dither, MODE)",
    .checkInit = Check,
};
