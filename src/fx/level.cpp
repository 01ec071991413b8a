/*
 * Computes linear fades in fixed steps, 50 to the second, and turns the level into a bounded
 * integer.
 */
#include "fx/level.h"

#include "script/command.h"
#include "script/number.h"

namespace {

float Scaled(float percent) { return static_cast<float>(static_cast<double>(percent) * 2.56); }

}  // namespace

FadeLevel StartFade(float from, float to, float seconds) {
  const float start = Scaled(from), end = Scaled(to);
  const float steps = seconds * 50.0f;
  if (steps == 0.0f) return FadeLevel{end, 0.0f};
  // From 0 to 100 % in 2 seconds: the level starts at 0 and changes by 256 / 100 = 2.56 a step.
  return FadeLevel{start, (end - start) / steps};
}

FadeLevel FadeFromArguments(const CommandArguments& args) {
  return StartFade(ReadNumber(args.text[2]), ReadNumber(args.text[3]), ReadNumber(args.text[4]));
}

void StepFade(FadeLevel* fade) {
  fade->level += fade->change;
  if (fade->level > 256.0f) fade->level = 256.0f;
}

int32_t FadeAmount(const FadeLevel& fade, double base, double factor, int32_t lo, int32_t hi) {
  const double v = base - factor * static_cast<double>(fade.level);
  // Written as a negation so that NaN also yields lo. Both limits are tested before the cast,
  // which is undefined for values outside int32_t.
  if (!(v > lo)) return lo;
  if (v >= hi) return hi;
  return static_cast<int32_t>(v);
}
