#pragma once
// The effect registry: the fixed table of the 31 named effect types, the
// commands FxInit, FxOn, FxOff and FxKill, and the FX element of a universe.
//
// A new effect is one file that defines its FxOps record (declared in
// fx/effects.h) and one table row (fx_table.cpp) pointing at it; the table
// refuses to compile with a row left without its operations.

#include <cstdint>

#include "script/script_state.h"

constexpr int32_t FX_TYPE_COUNT = 31;

struct CommandArguments;

// What a draw works on: the frame its universe is being drawn into
// (targetFrame), that universe's depth buffer and the frame size.
struct FxDraw {
  uint32_t* frame;
  uint16_t* depth;  // one value per pixel, larger is nearer, 0 where nothing was drawn
  int32_t width;
  int32_t height;
  int32_t universe;  // index of the universe being drawn
};

// One effect type's operations; any of them may be null. block is the
// instance's data block of instanceSize bytes (zeroed by FxOn), null when
// instanceSize is 0; slots left out are null or 0. init and on read the command's arguments, whose count
// includes the effect name; the registry has checked that count already.
struct FxOps {
  void (*init)(const CommandArguments& args) = nullptr;             // FxInit
  void (*kill)() = nullptr;                                         // FxKill
  void (*on)(void* block, const CommandArguments& args) = nullptr;  // FxOn, after the element is appended
  void (*off)(void* block) = nullptr;                               // FxOff, before the element goes
  void (*draw)(void* block, const FxDraw& target) = nullptr;        // when the holding universe is drawn
  void (*step)(void* block) = nullptr;                              // every fixed step, drawn or not
  void (*reset)() = nullptr;  // forgets the per-type state without freeing (a fresh engine, tests)
  // KillP3D, before the object set in this registry slot goes: instances
  // working on it let go of it.
  void (*p3dKilled)(int32_t slot) = nullptr;
  int32_t instanceSize = 0;
  // Argument counts init and on expect, effect name included; 0: not checked.
  // A wrong count raises "Wrong number of arguments in FX '%s'".
  int32_t initArgs = 0;
  int32_t onArgs = 0;
  const char* initForm = nullptr;  // how the command is written, for the hint after a wrong count
  const char* onForm = nullptr;
  // Check mode: index of the argument naming a file that init / on reads (0: none),
  // and further tests of the arguments (report through CheckProblem).
  int32_t initFileArg = 0;
  int32_t onFileArg = 0;
  void (*checkInit)(const CommandArguments& args) = nullptr;
  void (*checkOn)(const CommandArguments& args) = nullptr;
  // Check mode: the names FxOn looks up (argument indices; 0: none), each with
  // the show's message when the name does not exist ("%s": the name). A
  // universe only the draw looks up may still be made after FxOn.
  int32_t onUniverseArg = 0;
  const char* onUniverseText = nullptr;
  int32_t drawnUniverseArg = 0;
  int32_t onTextureArg = 0;
  const char* onTextureText = nullptr;
  int32_t onSetArg = 0;
  const char* onSetText = nullptr;
};

// One row of the table.
struct FxType {
  const char* name = nullptr;  // compared exactly, case-sensitively
  const FxOps* ops = nullptr;
};

// The table, by index.
const FxType* FxTypes();
// Index of the type named exactly name, or -1.
int32_t FindFxType(const char* name);

// The element data of a switched-on effect.
struct FxInstance {
  int32_t type;  // index into the table
  void* block;   // instance data block, or null
};

// The registry's run-time flags.
struct FxState {
  int32_t open[FX_TYPE_COUNT];         // set by FxInit, cleared by FxKill
  int32_t drawEnabled[FX_TYPE_COUNT];  // draw runs only while 1
  int32_t drawing[UNIVERSE_MAX];       // 1 while an effect of that universe is drawing
};

extern FxState fxState;

// Switches off every instance of the type, in every universe, for which
// matches(block, key) holds (null: all): off, block freed, element removed.
void SwitchOffInstances(int32_t type, bool (*matches)(const void* block, int32_t key), int32_t key);

// Clears the flags and every built type's own state.
void FxStateReset();

// Plugs FxInit, FxOn, FxOff, FxKill, their check-mode tests and the FX element
// operations into the script engine (start-up).
void RegisterFxCommands();
