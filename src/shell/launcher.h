#pragma once
// The launcher dialog: display mode, resolution and colour depth, START or Cancel.

#include <cstdint>

#include "platform/dialog.h"

constexpr int32_t LAUNCHER_RESULT_START = 1;
constexpr int32_t LAUNCHER_RESULT_CANCEL = 2;

// Dialog resource 101.
const DialogTemplate& LauncherTemplate();

// Creates the dialog with its defaults ("In a window", "32 bit", "320 x 240",
// the colour buttons disabled); the commands change shellState.settings and
// end the dialog with shellState.launcher.result.
void LauncherCreate(Dialog& dialog);

// Shows the dialog in its window and pumps its input until START or Cancel:
// LAUNCHER_RESULT_START, LAUNCHER_RESULT_CANCEL, or 0 when no window opens.
int32_t RunLauncherDialog();
