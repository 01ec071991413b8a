/*
 * Picks the window platform from a table fixed at compile time; the video and message box
 * functions reach it through CurrentWindowPlatform. With both macros defined SDL wins, its row
 * being first, and the #error keeps the table from being empty.
 */
#include "platform/window_platform.h"

#if !defined(VELMORA_PLATFORM_SDL) && !defined(VELMORA_PLATFORM_WEB)
#error "a build needs a window platform: src/platform/CMakeLists.txt defines its macro"
#endif

namespace {

using WindowPlatformRow = const WindowPlatform& (*)();

// The platform folder CMake builds defines its macro.
constexpr WindowPlatformRow WINDOW_PLATFORMS[] = {
#ifdef VELMORA_PLATFORM_SDL
    SdlWindowPlatform,
#endif
#ifdef VELMORA_PLATFORM_WEB
    WebWindowPlatform,
#endif
};

}  // namespace

const WindowPlatform& CurrentWindowPlatform() { return WINDOW_PLATFORMS[0](); }

const VideoBackend& WindowVideoBackend() { return *CurrentWindowPlatform().video; }

void InstallWindowMessageBoxes() { SetMessageBoxBackend(CurrentWindowPlatform().messageBoxes); }
