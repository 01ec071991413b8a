/*
 * Keeps one table of the show's modules and walks it twice: once at start-up to plug handlers into
 * the script engine, and again between shows to clear state. Both walks go from the top row to the
 * bottom and pass over empty slots, so a module's place in the table is its place in the reset
 * order.
 */
#include "shell/modules.h"

#include <cstdint>

#include "bsp/bsp_world.h"
#include "core/cpu.h"
#include "core/file.h"
#include "core/stackheap.h"
#include "fx/fx.h"
#include "pd3d/pd3d_state.h"
#include "raster/raster.h"
#include "script/bon_commands.h"
#include "script/bsp_commands.h"
#include "script/music_commands.h"
#include "script/p3d_commands.h"
#include "script/p3d_play_commands.h"
#include "script/pkf_commands.h"
#include "script/script_state.h"
#include "sound/clock.h"
#include "sound/midi_state.h"

namespace {

// One row per module: what it plugs into the script engine, and how it forgets
// a show. A module with nothing to plug in or nothing to forget leaves the slot out.
struct ShowModule {
  const char* name = nullptr;
  // Null where the module offers the script engine nothing; both walks test their slot before
  // calling it.
  void (*install)() = nullptr;
  void (*reset)() = nullptr;
};

constexpr ShowModule MODULES[] = {
    {.name = "files", .reset = FileLayerReset},
    {.name = "stackheap", .reset = StackHeapReset},
    {.name = "processor", .reset = CpuStateReset},
    {.name = "raster", .reset = RasterReset},
    {.name = "clock", .reset = SoundStateReset},
    {.name = "sequencer", .reset = MidiStateReset},
    {.name = "pd3d", .reset = Pd3dStateReset},
    {.name = "world", .reset = BspWorldReset},
    {.name = "script", .reset = ScriptStateReset},
    {.name = "music", .install = RegisterMusicCommands, .reset = MusicRecordReset},
    {.name = "p3d", .install = RegisterP3dCommands, .reset = P3dRegistryReset},
    {.name = "bsp", .install = RegisterBspCommands, .reset = BspRegistryReset},
    {.name = "bones", .install = RegisterBonCommands, .reset = BoneRegistryReset},
    {.name = "fx", .install = RegisterFxCommands, .reset = FxStateReset},
    {.name = "p3d play", .install = RegisterP3dPlayCommands},
    {.name = "pkf", .install = RegisterPkfCommands, .reset = PkfRegistryReset},
};
// Adding or removing a row stops the build until this count is changed with it.
static_assert(sizeof MODULES / sizeof MODULES[0] == 16, "one row per module");

}  // namespace

void InstallShowModules() {
  for (const ShowModule& module : MODULES)
    if (module.install) module.install();
}

// Calls only the reset slots, so InstallShowModules need not run again for the next show.
void ResetShowModules() {
  for (const ShowModule& module : MODULES)
    if (module.reset) module.reset();
}
