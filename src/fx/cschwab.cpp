// "cschwab": the current picture wobbled by sine waves whose strength the
// script fades from one percentage to another.

#include <cstdlib>

#include "fx/effects.h"
#include "fx/instance_count.h"
#include "fx/wobble.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/number.h"
#include "script/script_state.h"

namespace {

constexpr float PI = 3.14159265f;

// Its own table and buffer, apart from schwab's, so both may be on at once.
struct CschwabState {
  int32_t* sine;   // ordinary heap, from the first on to the last off
  uint32_t* work;  // frame-sized
  float level, end, change;
  int32_t instances;
};

CschwabState cschwabState;

// The blocks are not the StackHeap's, so a fresh engine gives them back.
void Reset() {
  std::free(cschwabState.sine);
  std::free(cschwabState.work);
  cschwabState = CschwabState{};
}

void On(void*, const CommandArguments& args) {
  CschwabState& s = cschwabState;
  const int32_t pixels = scriptState.engineWidth * scriptState.engineHeight;
  // From the ordinary heap; a second instance shares the first one's blocks.
  if (!s.sine) {
    s.sine = static_cast<int32_t*>(std::calloc(SINE_TABLE_SIZE, sizeof(int32_t)));
    s.work = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(pixels), sizeof(uint32_t)));
    if (!s.sine || !s.work) {
      std::free(s.sine);
      std::free(s.work);
      s.sine = nullptr;
      s.work = nullptr;
      ScriptException("can't init cschwab in FX 'cschwab'");
      return;
    }
    FillSineTable(s.sine);
  }
  ++s.instances;
  s.level = ReadNumber(args.text[1]) * PI / 100.0f;
  s.end = ReadNumber(args.text[2]) * PI / 100.0f;
  const float steps = ReadNumber(args.text[3]) * 50.0f;
  if (steps == 0.0f) {
    // No time to fade: straight to the end level.
    s.level = s.end;
    s.change = 0.0f;
  } else {
    s.change = (s.end - s.level) / steps;
  }
}

void Off(void*) {
  CschwabState& s = cschwabState;
  if (!LastInstanceOff(s.instances)) return;
  std::free(s.sine);
  std::free(s.work);
  s.sine = nullptr;
  s.work = nullptr;
}

// The level stops at the end value.
void Step(void*) {
  CschwabState& s = cschwabState;
  s.level += s.change;
  if ((s.change > 0.0f && s.level > s.end) || (s.change < 0.0f && s.level < s.end)) s.level = s.end;
}

// Rows from the frame into the work buffer, then columns back.
void Draw(void*, const FxDraw& target) {
  const CschwabState& s = cschwabState;
  if (!s.sine) return;
  const WobbleWaves waves = CschwabWaves(s.level);
  ShiftRows(s.sine, waves.rows, target.frame, s.work, target.width, target.height);
  ShiftColumns(s.sine, waves.columns, s.work, target.frame, target.width, target.height);
}

}  // namespace

const FxOps FX_CSCHWAB = {
    .on = On,
    .off = Off,
    .draw = Draw,
    .step = Step,
    .reset = Reset,
    .onArgs = 4,
    .onForm = "FxOn(cschwab, FROM, TO, SECONDS)",
};
