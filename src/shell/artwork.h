#pragma once
// The program's own pictures: the launcher's bitmap (a small night scene with
// the show's name) and the window icon, both computed here.

#include <cstdint>

#include "shell/shell_state.h"

void DrawLauncherBitmap(uint32_t* pixels, int32_t width, int32_t height);
void DrawWindowIcon(uint32_t* pixels);  // ICON_SIZE × ICON_SIZE
