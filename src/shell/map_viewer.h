#pragma once
// velmora --view-map FILE: a world map to fly through, for map authors.
// The map is opened from its own folder, so "palette.lmp" is looked for
// beside it (as a plain file or in that folder's data.vm), and the view
// starts at its first "info_player_start" facing its angle. Keys: W / Up,
// S / Down move, A / Left, D / Right turn, the mouse looks, PageUp / PageDown
// rise and sink, Escape ends. With --capture DIR the frames of a full turn
// from the start are written instead (DIR/frame_000001.png ...), no display
// needed. --size and --window / --fullscreen apply; --seconds N ends the
// flight after N seconds.

#include "shell/options.h"

// Frames of the full turn --capture writes.
constexpr int MAP_VIEWER_TURN_FRAMES = 72;

// The process exit status: 0, 1 when the map cannot be shown, 2 for options
// that do not go with it.
int RunMapViewer(const ShellOptions& options);
