// "schwab": a grey-scale picture wobbled by sine waves and added as light,
// fading in and out on its own in a slow cycle.

#include <cstring>

#include "core/image.h"
#include "core/stackheap.h"
#include "fx/effects.h"
#include "fx/wobble.h"
#include "pd3d/saturate.h"
#include "script/check.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/script_state.h"

namespace {

// Its own table and buffers, apart from cschwab's, so both may be on at once.
struct SchwabState {
  int32_t* sine;     // StackHeap, from init to kill
  uint8_t* rows;     // the map shifted by rows
  uint8_t* columns;  // then by columns, darkened: what is added to the frame
  uint8_t* map;      // the grey picture at frame size
  int32_t mapWidth, mapHeight;
  float level;
};

SchwabState schwabState;

void Reset() { schwabState = SchwabState{}; }

void FreeSchwab(SchwabState& s) {
  if (s.sine) pfree(s.sine);
  if (s.rows) pfree(s.rows);
  if (s.columns) pfree(s.columns);
  if (s.map) pfree(s.map);
  s = SchwabState{};
}

void Init(const CommandArguments& args) {
  const int32_t width = scriptState.engineWidth, height = scriptState.engineHeight;
  SchwabState& s = schwabState;
  s.map = ReadBmp8Scaled(args.text[1], width, height);
  if (!s.map) {
    ScriptException("can't open file in FX 'schwab'");
    return;
  }
  s.mapWidth = width;
  s.mapHeight = height;
  const int32_t size = width * height;
  s.sine = static_cast<int32_t*>(pmalloc(SINE_TABLE_SIZE * sizeof(int32_t)));
  s.rows = s.sine ? static_cast<uint8_t*>(pmalloc(size)) : nullptr;
  s.columns = s.rows ? static_cast<uint8_t*>(pmalloc(size)) : nullptr;
  if (!s.columns) {
    FreeSchwab(s);
    ScriptException("can't init schwab in FX 'schwab'");
    return;
  }
  std::memset(s.rows, 0, static_cast<size_t>(size));
  std::memset(s.columns, 0, static_cast<size_t>(size));
  FillSineTable(s.sine);
  s.level = -0.8f;
}

void Kill() { FreeSchwab(schwabState); }

// Half a unit per second, without end: the picture fades in and out in a
// cycle of about 12.6 seconds.
void Step(void*) { schwabState.level += 0.01f; }

// The map wobbled by rows, then by columns with the darkening, added as
// light centred on the frame.
void Draw(void*, const FxDraw& target) {
  const SchwabState& s = schwabState;
  if (!s.map) return;
  const WobbleWaves waves = SchwabWaves(s.level);
  ShiftRows(s.sine, waves.rows, s.map, s.rows, s.mapWidth, s.mapHeight);
  ShiftColumns(s.sine, waves.columns, s.rows, s.columns, s.mapWidth, s.mapHeight, waves.darken);
  AddGreyRect(target.frame, target.width, target.height, target.width / 2 - s.mapWidth / 2,
              target.height / 2 - s.mapHeight / 2, s.columns, s.mapWidth, s.mapHeight);
}

// Check mode: a file that is there but that the reader refuses.
void Check(const CommandArguments& args) {
  if (!ScriptFileExists(args.text[1])) return;  // reported as missing already
  int32_t width, height;
  uint8_t* map = ReadBmp8(args.text[1], &width, &height);
  if (!map) CheckProblem("can't open file in FX 'schwab'");
  if (map) pfree(map);
}

}  // namespace

const FxOps FX_SCHWAB = {
    .init = Init,
    .kill = Kill,
    .draw = Draw,
    .step = Step,
    .reset = Reset,
    .initArgs = 2,
    .initForm = "FxInit(schwab, MAP.bmp)",
    .initFileArg = 1,
    .checkInit = Check,
};
