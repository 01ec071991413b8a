#include "shell/modules.h"

#include "fx/fx.h"
#include "script/bon_commands.h"
#include "script/bsp_commands.h"
#include "script/music_commands.h"
#include "script/p3d_commands.h"
#include "script/p3d_play_commands.h"
#include "script/pkf_commands.h"

namespace {

using Installer = void (*)();

// Every module that plugs commands or element kinds into the script engine.
constexpr Installer installers[] = {
    RegisterMusicCommands, RegisterP3dCommands,     RegisterBspCommands, RegisterBonCommands,
    RegisterFxCommands,    RegisterP3dPlayCommands, RegisterPkfCommands,
};

}  // namespace

void InstallShowModules() {
  for (Installer install : installers) install();
}
