#include <cstring>

#include "script/check_rules.h"
#include "script/command.h"
#include "script/timeline.h"
#include "script/universe.h"

namespace {

constexpr uint32_t NUM0 = 1u << 0;
constexpr uint32_t NUM1 = 1u << 1;

#define EXACTLY(name, count, numbers, handler, check) \
  { #name, ARGS_EXACTLY, count, numbers, "Wrong number of arguments in '" #name "'", handler, check }
#define AT_LEAST(name, count, handler) \
  { #name, ARGS_AT_LEAST, count, 0, "Wrong number of arguments in '" #name "'", handler, nullptr }

// In the order names are compared. Null handlers are plugged in by the modules
// that own resources, music and effects.
constexpr CommandDef COMMANDS[] = {
    {"Terminate", ARGS_ANY, 0, 0, nullptr, CmdTerminate, nullptr},
    EXACTLY(Goto, 1, 0, CmdGoto, CheckGotoLabel),
    EXACTLY(Slide, 1, 0, CmdSlide, CheckSlideLabel),
    EXACTLY(SyncMidi, 2, NUM0, CmdSyncMidi, CheckSyncLabel),
    EXACTLY(LoadP3D, 1, 0, nullptr, CheckFileArgument),
    EXACTLY(KillP3D, 1, 0, nullptr, nullptr),
    EXACTLY(ShowP3D, 1, 0, nullptr, nullptr),
    EXACTLY(HideP3D, 1, 0, nullptr, nullptr),
    EXACTLY(StartP3D, 2, NUM1, nullptr, nullptr),
    EXACTLY(StopP3D, 1, 0, nullptr, nullptr),
    EXACTLY(FeedP3D, 2, NUM1, nullptr, nullptr),
    EXACTLY(LoadBSP, 1, 0, nullptr, CheckFileArgument),
    EXACTLY(ShowBSP, 0, 0, nullptr, nullptr),
    EXACTLY(HideBSP, 0, 0, nullptr, nullptr),
    EXACTLY(KillBSP, 0, 0, nullptr, nullptr),
    EXACTLY(LoadPKF, 1, 0, nullptr, CheckFileArgument),
    EXACTLY(StartPKF, 2, NUM1, nullptr, nullptr),
    EXACTLY(StopPKF, 0, 0, nullptr, nullptr),
    EXACTLY(FeedPKF, 1, NUM0, nullptr, nullptr),
    EXACTLY(SpeedPKF, 1, NUM0, nullptr, nullptr),
    EXACTLY(KillPKF, 1, 0, nullptr, nullptr),
    EXACTLY(LoadBon, 2, 0, nullptr, CheckFileArgument),
    EXACTLY(KillBon, 1, 0, nullptr, nullptr),
    EXACTLY(LoadAnm, 2, 0, nullptr, CheckFileArgument),
    EXACTLY(KillAnm, 1, 0, nullptr, nullptr),
    EXACTLY(StartAnm, 2, NUM1, nullptr, nullptr),
    EXACTLY(StopAnm, 1, 0, nullptr, nullptr),
    EXACTLY(FeedAnm, 2, NUM1, nullptr, nullptr),
    EXACTLY(LoadMidi, 1, 0, nullptr, CheckFileArgument),
    EXACTLY(LoadIns, 1, 0, nullptr, CheckFileArgument),
    EXACTLY(KillIns, 0, 0, nullptr, nullptr),
    EXACTLY(StartMidi, 0, 0, nullptr, nullptr),
    EXACTLY(StopMidi, 0, 0, nullptr, nullptr),
    EXACTLY(KillMidi, 0, 0, nullptr, nullptr),
    EXACTLY(SetCam, 1, 0, CmdSetCam, CheckSetCam),
    EXACTLY(SetFOV, 1, NUM0, CmdSetFOV, CheckFovRange),
    AT_LEAST(FxInit, 1, nullptr),
    AT_LEAST(FxOn, 1, nullptr),
    AT_LEAST(FxOff, 1, nullptr),
    AT_LEAST(FxKill, 1, nullptr),
    AT_LEAST(CreateUniverse, 1, CmdCreateUniverse),
    AT_LEAST(KillUniverse, 1, CmdKillUniverse),
    AT_LEAST(SelectUniverse, 1, CmdSelectUniverse),
    AT_LEAST(CopyUniverse, 2, CmdCopyUniverse),
};
static_assert(sizeof COMMANDS / sizeof COMMANDS[0] == COMMAND_COUNT, "44 script commands");

#undef EXACTLY
#undef AT_LEAST

}  // namespace

const CommandDef* CommandTable() { return COMMANDS; }

int32_t FindCommand(const char* name) {
  for (int32_t i = 0; i < COMMAND_COUNT; ++i)
    if (std::strcmp(COMMANDS[i].name, name) == 0) return i;
  return -1;
}
