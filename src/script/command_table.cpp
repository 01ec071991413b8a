/*
 * Holds the constant table that ties each command name to its argument rule, number mask, messages
 * and handlers, and finds a row by name. A row's index is the command's identity: FindCommand
 * returns it and CommandTable gives the rows it counts into. Rows with a null handler wait for
 * another module to plug one in, while the others point at functions from the included headers.
 */
#include <cstring>

#include "script/check_rules.h"
#include "script/command.h"
#include "script/timeline.h"
#include "script/universe.h"

namespace {

// Bit i marks argument i as a number. StartP3D uses NUM1, so only its SPEED is converted and the
// set name stays text.
constexpr uint32_t NUM0 = 1u << 0;
constexpr uint32_t NUM1 = 1u << 1;

// The name is turned into text by the macro, so the row's name and its error message cannot drift
// apart: Goto gives "Goto" and "Wrong number of arguments in 'Goto'".
#define EXACTLY(name, count, numbers, form, handler, check) \
  { #name, ARGS_EXACTLY, count, numbers, "Wrong number of arguments in '" #name "'", form, handler, check }
// These rows have no number mask and no built-in check, so their arguments arrive as text only.
// Extra arguments pass the count rule.
#define AT_LEAST(name, count, form, handler) \
  { #name, ARGS_AT_LEAST, count, 0, "Wrong number of arguments in '" #name "'", form, handler, nullptr }

// In the order names are compared. Null handlers are plugged in by the modules
// that own resources, music and effects.
constexpr CommandDef COMMANDS[] = {
    {"Terminate", ARGS_ANY, 0, 0, nullptr, "Terminate()", CmdTerminate, nullptr},
    EXACTLY(Goto, 1, 0, "Goto(LABEL)", CmdGoto, CheckGotoLabel),
    EXACTLY(Slide, 1, 0, "Slide(LABEL)", CmdSlide, CheckSlideLabel),
    EXACTLY(SyncMidi, 2, NUM0, "SyncMidi(MARKER, LABEL)", CmdSyncMidi, CheckSyncLabel),
    EXACTLY(LoadP3D, 1, 0, "LoadP3D(FILE)", nullptr, CheckFileArgument),
    EXACTLY(KillP3D, 1, 0, "KillP3D(SET)", nullptr, nullptr),
    EXACTLY(ShowP3D, 1, 0, "ShowP3D(SET)", nullptr, nullptr),
    EXACTLY(HideP3D, 1, 0, "HideP3D(SET)", nullptr, nullptr),
    EXACTLY(StartP3D, 2, NUM1, "StartP3D(SET, SPEED)", nullptr, nullptr),
    EXACTLY(StopP3D, 1, 0, "StopP3D(SET)", nullptr, nullptr),
    EXACTLY(FeedP3D, 2, NUM1, "FeedP3D(SET, TIME)", nullptr, nullptr),
    EXACTLY(LoadBSP, 1, 0, "LoadBSP(FILE)", nullptr, CheckFileArgument),
    EXACTLY(ShowBSP, 0, 0, "ShowBSP()", nullptr, nullptr),
    EXACTLY(HideBSP, 0, 0, "HideBSP()", nullptr, nullptr),
    EXACTLY(KillBSP, 0, 0, "KillBSP()", nullptr, nullptr),
    EXACTLY(LoadPKF, 1, 0, "LoadPKF(FILE)", nullptr, CheckFileArgument),
    EXACTLY(StartPKF, 2, NUM1, "StartPKF(PATH, SPEED)", nullptr, nullptr),
    EXACTLY(StopPKF, 0, 0, "StopPKF()", nullptr, nullptr),
    EXACTLY(FeedPKF, 1, NUM0, "FeedPKF(TIME)", nullptr, nullptr),
    EXACTLY(SpeedPKF, 1, NUM0, "SpeedPKF(SPEED)", nullptr, nullptr),
    EXACTLY(KillPKF, 1, 0, "KillPKF(PATH)", nullptr, nullptr),
    EXACTLY(LoadBon, 2, 0, "LoadBon(FILE, SET)", nullptr, CheckFileArgument),
    EXACTLY(KillBon, 1, 0, "KillBon(BONES)", nullptr, nullptr),
    EXACTLY(LoadAnm, 2, 0, "LoadAnm(FILE, BONES)", nullptr, CheckFileArgument),
    EXACTLY(KillAnm, 1, 0, "KillAnm(ANIMATION)", nullptr, nullptr),
    EXACTLY(StartAnm, 2, NUM1, "StartAnm(ANIMATION, SPEED)", nullptr, nullptr),
    EXACTLY(StopAnm, 1, 0, "StopAnm(ANIMATION)", nullptr, nullptr),
    EXACTLY(FeedAnm, 2, NUM1, "FeedAnm(ANIMATION, TIME)", nullptr, nullptr),
    EXACTLY(LoadMidi, 1, 0, "LoadMidi(FILE)", nullptr, CheckFileArgument),
    EXACTLY(LoadIns, 1, 0, "LoadIns(FILE)", nullptr, CheckFileArgument),
    EXACTLY(KillIns, 0, 0, "KillIns()", nullptr, nullptr),
    EXACTLY(StartMidi, 0, 0, "StartMidi()", nullptr, nullptr),
    EXACTLY(StopMidi, 0, 0, "StopMidi()", nullptr, nullptr),
    EXACTLY(KillMidi, 0, 0, "KillMidi()", nullptr, nullptr),
    EXACTLY(SetCam, 1, 0, "SetCam(FILE)", CmdSetCam, CheckSetCam),
    EXACTLY(SetFOV, 1, NUM0, "SetFOV(DEGREES)", CmdSetFOV, CheckFovRange),
    AT_LEAST(FxInit, 1, "FxInit(EFFECT, ...)", nullptr),
    AT_LEAST(FxOn, 1, "FxOn(EFFECT, ...)", nullptr),
    AT_LEAST(FxOff, 1, "FxOff(EFFECT)", nullptr),
    AT_LEAST(FxKill, 1, "FxKill(EFFECT)", nullptr),
    AT_LEAST(CreateUniverse, 1, "CreateUniverse(NAME)", CmdCreateUniverse),
    AT_LEAST(KillUniverse, 1, "KillUniverse(NAME)", CmdKillUniverse),
    AT_LEAST(SelectUniverse, 1, "SelectUniverse(NAME)", CmdSelectUniverse),
    AT_LEAST(CopyUniverse, 2, "CopyUniverse(DESTINATION, SOURCE)", CmdCopyUniverse),
    EXACTLY(SetBSPLight, 1, 0, "SetBSPLight(quake|engine)", nullptr, nullptr),
};
// FindCommand loops up to COMMAND_COUNT, so a table with fewer rows would be read past its end;
// this stops the build instead.
static_assert(sizeof COMMANDS / sizeof COMMANDS[0] == COMMAND_COUNT, "45 script commands");

#undef EXACTLY
#undef AT_LEAST

}  // namespace

const CommandDef* CommandTable() { return COMMANDS; }

// Returns the first exact match, so "goto" does not find Goto. Test for -1 before using the result
// as an index into the table.
int32_t FindCommand(const char* name) {
  for (int32_t i = 0; i < COMMAND_COUNT; ++i)
    if (std::strcmp(COMMANDS[i].name, name) == 0) return i;
  return -1;
}
