#pragma once
// The level of the fading effects: a single-precision value in 1/256 of full
// strength (script percentages x 2.56) and its change per fixed step.

#include <cstdint>

struct FadeLevel {
  float level;   // L
  float change;  // D
};

// L := from x 2.56; D := (to x 2.56 - L) / (seconds x 50). A fade of 0
// seconds starts at its end level and stays there (D := 0).
FadeLevel StartFade(float from, float to, float seconds);

// StartFade from the arguments from %, to %, seconds at positions 2, 3 and 4
// of a command (the effect name is 0).
struct CommandArguments;
FadeLevel FadeFromArguments(const CommandArguments& args);

// One fixed step: L += D, at most 256. A falling level has no floor.
void StepFade(FadeLevel* fade);

// trunc(base - factor x L) limited to lo..hi, computed in double precision so
// that a level far below 0 still counts as 0.
int32_t FadeAmount(const FadeLevel& fade, double base, double factor, int32_t lo, int32_t hi);
