/*
 * Shows the start dialog and turns its commands into display settings. A command id reaches
 * LauncherProc, which finds its handler in a table; the handlers write shellState.settings, or
 * store a result and destroy the dialog. RunLauncherDialog builds the dialog, opens its window and
 * handles events until that result is nonzero. The dialog, its pictures and its canvas live in
 * shellState.launcher, so only one launcher can be in use at a time.
 */
#include "shell/launcher.h"

#include "platform/dialog_window.h"
#include "shell/artwork.h"
#include "shell/shell_state.h"

namespace {

constexpr uint32_t TAB = DIALOG_STYLE_TABSTOP, GROUP = DIALOG_STYLE_GROUP;

// The controls in resource order (positions and sizes in dialog units).
constexpr DialogControlTemplate launcherControls[] = {
    {1, DIALOG_PUSH_BUTTON, "START", 178, 97, 62, 23, TAB | DIALOG_STYLE_DEFAULT},
    {2, DIALOG_PUSH_BUTTON, "Cancel", 178, 68, 62, 23, TAB},
    {DIALOG_NO_ID, DIALOG_GROUP_BOX, "Display mode", 7, 7, 83, 52, 0},
    {1000, DIALOG_AUTO_RADIO, "Full screen", 13, 22, 50, 10, TAB | GROUP},
    {1001, DIALOG_AUTO_RADIO, "In a window", 13, 36, 54, 10, TAB},
    {DIALOG_NO_ID, DIALOG_GROUP_BOX, "Resolution", 7, 64, 83, 56, 0},
    {DIALOG_NO_ID, DIALOG_GROUP_BOX, "Colors", 96, 64, 65, 56, 0},
    {1003, DIALOG_AUTO_RADIO, "16 bit", 102, 90, 33, 10, TAB | GROUP},
    {1004, DIALOG_AUTO_RADIO, "32 bit", 102, 77, 33, 10, TAB},
    {1006, DIALOG_AUTO_RADIO, "640 x 480", 13, 77, 47, 10, TAB | GROUP},
    {1007, DIALOG_AUTO_RADIO, "400 x 300", 13, 90, 47, 10, TAB},
    {1008, DIALOG_AUTO_RADIO, "320 x 240", 13, 104, 47, 10, TAB},
    {DIALOG_NO_ID, DIALOG_GROUP_BOX, "Info", 96, 7, 65, 52, 0},
    {DIALOG_NO_ID, DIALOG_STATIC_TEXT, "ESC  exit demo", 100, 47, 49, 8, GROUP},
    {DIALOG_NO_ID, DIALOG_STATIC_TEXT, "Released at ", 100, 16, 56, 8, GROUP},
    {DIALOG_NO_ID, DIALOG_STATIC_BITMAP, "", 166, 11, 85, 39, 0},
    {DIALOG_NO_ID, DIALOG_STATIC_TEXT, "Linux release 0.1", 100, 26, 58, 8, GROUP},
    {DIALOG_NO_ID, DIALOG_STATIC_TEXT, "see README.md", 100, 36, 59, 8, GROUP},
};

// The control count comes from the array, so a new control needs no change here; to react to a
// command it also needs a row in launcherCommands.
constexpr DialogTemplate launcherTemplate = {
    "Quillfen",
    258,
    127,
    8,
    launcherControls,
    static_cast<int32_t>(sizeof launcherControls / sizeof launcherControls[0]),
};

// The nonzero result is what ends the loop in RunLauncherDialog.
void Finish(Dialog& d, int32_t result) {
  shellState.launcher.result = result;
  DialogDestroy(d);
}

void Start(Dialog& d) { Finish(d, LAUNCHER_RESULT_START); }
void Cancel(Dialog& d) { Finish(d, LAUNCHER_RESULT_CANCEL); }
// The depth buttons can be used only in full screen. Switching modes leaves screenBpp alone, so an
// earlier choice of depth survives a change to the window and back.
void FullScreen(Dialog& d) {
  shellState.settings.windowed = 0;
  DialogEnableControl(d, 1003, 1);
  DialogEnableControl(d, 1004, 1);
}
void InWindow(Dialog& d) {
  shellState.settings.windowed = 1;
  DialogEnableControl(d, 1003, 0);
  DialogEnableControl(d, 1004, 0);
}
void Bpp16(Dialog&) { shellState.settings.screenBpp = 16; }
void Bpp32(Dialog&) { shellState.settings.screenBpp = 32; }
void SetSize(int32_t width, int32_t height) {
  shellState.settings.screenWidth = width;
  shellState.settings.screenHeight = height;
}
void Size640(Dialog&) { SetSize(640, 480); }
void Size400(Dialog&) { SetSize(400, 300); }
void Size320(Dialog&) { SetSize(320, 240); }

struct LauncherCommand {
  int32_t id;
  void (*run)(Dialog& dialog);
};

// The ids must match those in launcherControls; a command without a row here is ignored.
constexpr LauncherCommand launcherCommands[] = {
    {1, Start},    {2, Cancel},     {1000, FullScreen}, {1001, InWindow}, {1003, Bpp16},
    {1004, Bpp32}, {1006, Size640}, {1007, Size400},    {1008, Size320},
};

void LauncherProc(Dialog& dialog, int32_t commandId) {
  for (const LauncherCommand& c : launcherCommands) {
    if (c.id == commandId) {
      c.run(dialog);
      return;
    }
  }
}

}  // namespace

const DialogTemplate& LauncherTemplate() { return launcherTemplate; }

void LauncherCreate(Dialog& dialog) {
  // Clears the result of an earlier dialog, which would otherwise end the event loop before it
  // began.
  shellState.launcher.result = 0;
  DialogCreate(dialog, launcherTemplate, LauncherProc);
  for (int32_t i = 0; i < dialog.controlCount; i++) {
    const DialogControl& c = dialog.controls[i];
    if (c.source->kind != DIALOG_STATIC_BITMAP) continue;
    int32_t width = c.rect.right - c.rect.left, height = c.rect.bottom - c.rect.top;
    // The control's size in pixels comes from the created dialog, so it is capped to the limits of
    // the bitmap before anything is drawn. The dialog's image then points at that same storage in
    // shellState.
    if (width > LAUNCHER_BITMAP_MAX_WIDTH) width = LAUNCHER_BITMAP_MAX_WIDTH;
    if (height > LAUNCHER_BITMAP_MAX_HEIGHT) height = LAUNCHER_BITMAP_MAX_HEIGHT;
    DrawLauncherBitmap(shellState.launcher.bitmap, width, height);
    dialog.bitmap = VideoImage{shellState.launcher.bitmap, width, height};
  }
  // The arguments are the first and last button of a group and the one to check: 1006 to 1008 with
  // 1008 picks 320 x 240.
  DialogCheckRadioButton(dialog, 1000, 1001, 1001);
  DialogCheckRadioButton(dialog, 1003, 1004, 1004);
  DialogCheckRadioButton(dialog, 1006, 1008, 1008);
  // Goes through InWindow, so the windowed setting and the disabled depth buttons agree with the
  // radio button checked above.
  DialogSendCommand(dialog, 1001);
}

int32_t RunLauncherDialog() {
  LauncherState& art = shellState.launcher;
  Dialog& dialog = art.dialog;
  LauncherCreate(dialog);
  DrawWindowIcon(art.icon);
  // The canvas has a fixed number of pixels and is drawn with rows of dialog.width, so a larger
  // dialog is turned down before a window opens.
  if (dialog.width * dialog.height > LAUNCHER_CANVAS_PIXELS) return 0;
  int32_t desktopWidth, desktopHeight;
  DialogDesktopSize(&desktopWidth, &desktopHeight);
  // Centres the dialog: on a desktop 1920 wide, a dialog 400 wide starts at 960 - 200 = 760.
  if (!DialogWindowOpen(launcherTemplate.caption, desktopWidth / 2 - dialog.width / 2,
                        desktopHeight / 2 - dialog.height / 2, dialog.width, dialog.height,
                        VideoImage{art.icon, ICON_SIZE, ICON_SIZE}))
    return 0;
  // The pump takes every waiting event, redraws when the dialog changed, and
  // then sleeps until the next event instead of polling (nothing in the
  // dialog moves by itself).
  constexpr int32_t WAIT_MS = 250;
  while (shellState.launcher.result == 0) {
    DialogEvent event{};
    if (DialogWindowPoll(&event)) {
      DialogHandleEvent(dialog, event);
      continue;
    }
    // Reached only when no event is waiting, so a burst of input costs one redraw. After drawing,
    // the loop polls again before it sleeps.
    if (dialog.changed) {
      DialogRender(dialog, art.canvas, dialog.width);
      DialogWindowShow(art.canvas, dialog.width, dialog.height);
      dialog.changed = 0;
      continue;
    }
    // A wait that brings no event just goes round the loop again.
    if (DialogWindowWait(&event, WAIT_MS)) DialogHandleEvent(dialog, event);
  }
  DialogWindowClose();
  return shellState.launcher.result;
}
