/*
 * Drives the start dialog by handing events straight to DialogHandleEvent; a real window is opened
 * just for the drawing test. The dialog lives in the global shellState, where choices land in
 * settings and the way out in launcher.result. Controls are found by id: 1 is START, 2 is Cancel,
 * 1000 and 1001 choose full screen or window, 1003 and 1004 choose 16 or 32 bits, and 1006 to 1008
 * choose the resolution. Tests reach them through Mouse and Click by position, or through Key by
 * focus.
 */
#include "shell/launcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dialog_window.h"
#include "platform/offline/png_writer.h"
#include "shell/shell_state.h"

namespace {

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first because the dialog is built inside the state it clears. Tests also
    // call SetUp themselves to get a new dialog.
    ShellStateReset();
    LauncherCreate(dialog());
  }
  static Dialog& dialog() { return shellState.launcher.dialog; }

  // Aims at the middle of the control's rectangle, moved sideways by dx. A failed assertion leaves
  // just this helper, so the calling test runs on without the event having been sent.
  static void Mouse(int32_t kind, int32_t id, int32_t dx = 0) {
    int32_t i = DialogFindControl(dialog(), id);
    ASSERT_GE(i, 0) << id;
    const VideoRect& r = dialog().controls[i].rect;
    DialogHandleEvent(dialog(), DialogEvent{kind, (r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2, 0});
  }
  // A button acts on release, so both halves are needed.
  static void Click(int32_t id) {
    Mouse(DIALOG_EVENT_MOUSE_DOWN, id);
    Mouse(DIALOG_EVENT_MOUSE_UP, id);
  }
  static void Key(int32_t key) { DialogHandleEvent(dialog(), DialogEvent{DIALOG_EVENT_KEY, 0, 0, key}); }
};

TEST_F(LauncherTest, LayoutFollowsTheDialogUnitsOfAnEightPointFont) {
  EXPECT_EQ(dialog().width, 387);
  EXPECT_EQ(dialog().height, 206);
  const VideoRect& start = dialog().controls[DialogFindControl(dialog(), 1)].rect;
  EXPECT_EQ(start.left, 267);
  EXPECT_EQ(start.top, 158);
  EXPECT_EQ(start.right - start.left, 93);
  EXPECT_EQ(start.bottom - start.top, 37);
  EXPECT_EQ(std::string(LauncherTemplate().caption), "Quillfen");
}

TEST_F(LauncherTest, DefaultsAreWindowed32Bit320x240WithColoursDisabled) {
  for (int32_t id : {1001, 1004, 1008}) EXPECT_TRUE(DialogIsChecked(dialog(), id)) << id;
  for (int32_t id : {1000, 1003, 1006, 1007}) EXPECT_FALSE(DialogIsChecked(dialog(), id)) << id;
  // The depth can be chosen for full screen alone, because a window takes the desktop's depth. The
  // 32-bit button stays checked while it is disabled.
  EXPECT_FALSE(DialogIsEnabled(dialog(), 1003));
  EXPECT_FALSE(DialogIsEnabled(dialog(), 1004));
  const DisplaySettings& s = shellState.settings;
  EXPECT_EQ(s.windowed, 1);
  EXPECT_EQ(s.screenBpp, 32);
  EXPECT_EQ(s.screenWidth, 320);
  EXPECT_EQ(s.screenHeight, 240);
  // Zero means the dialog has not been answered yet.
  EXPECT_EQ(shellState.launcher.result, 0);
  EXPECT_EQ(DialogFocusId(dialog()), 1);
}

TEST_F(LauncherTest, FullScreenEnablesTheColoursAndWindowDisablesThem) {
  Click(1003);  // disabled: nothing happens
  EXPECT_EQ(shellState.settings.screenBpp, 32);
  EXPECT_FALSE(DialogIsChecked(dialog(), 1003));
  Click(1000);
  EXPECT_EQ(shellState.settings.windowed, 0);
  EXPECT_TRUE(DialogIsEnabled(dialog(), 1003));
  EXPECT_TRUE(DialogIsChecked(dialog(), 1000));
  EXPECT_FALSE(DialogIsChecked(dialog(), 1001));
  Click(1003);
  EXPECT_EQ(shellState.settings.screenBpp, 16);
  EXPECT_TRUE(DialogIsChecked(dialog(), 1003));
  EXPECT_FALSE(DialogIsChecked(dialog(), 1004));
  Click(1006);
  EXPECT_EQ(shellState.settings.screenWidth, 640);
  EXPECT_EQ(shellState.settings.screenHeight, 480);
  EXPECT_TRUE(DialogIsChecked(dialog(), 1003));  // other groups keep their choice
  Click(1001);
  EXPECT_EQ(shellState.settings.windowed, 1);
  EXPECT_FALSE(DialogIsEnabled(dialog(), 1004));
  Click(1);
  EXPECT_EQ(shellState.launcher.result, LAUNCHER_RESULT_START);
  EXPECT_TRUE(dialog().destroyed);
}

TEST_F(LauncherTest, ReleasingTheMouseOffTheButtonDoesNotPressIt) {
  Mouse(DIALOG_EVENT_MOUSE_DOWN, 1);
  // pressed holds the control's index, not its id.
  EXPECT_EQ(dialog().pressed, DialogFindControl(dialog(), 1));
  // The point (2, 2) is well outside START, whose left edge is at 267. Letting go there must leave
  // the result at zero.
  DialogHandleEvent(dialog(), DialogEvent{DIALOG_EVENT_MOUSE_MOVE, 2, 2, 0});
  EXPECT_FALSE(dialog().pressedInside);
  DialogHandleEvent(dialog(), DialogEvent{DIALOG_EVENT_MOUSE_UP, 2, 2, 0});
  EXPECT_EQ(shellState.launcher.result, 0);
}

struct EndCase {
  DialogEvent event;
  int32_t result;
};

TEST_F(LauncherTest, EnterStartsEscapeAndTheCloseBoxCancel) {
  const EndCase cases[] = {
      {{DIALOG_EVENT_KEY, 0, 0, DIALOG_KEY_ENTER}, LAUNCHER_RESULT_START},
      {{DIALOG_EVENT_KEY, 0, 0, DIALOG_KEY_ESCAPE}, LAUNCHER_RESULT_CANCEL},
      {{DIALOG_EVENT_CLOSE, 0, 0, 0}, LAUNCHER_RESULT_CANCEL},
  };
  for (const EndCase& c : cases) {
    // The event before has already ended the dialog, so each case needs a new one.
    SetUp();
    DialogHandleEvent(dialog(), c.event);
    EXPECT_EQ(shellState.launcher.result, c.result) << c.event.kind;
  }
  SetUp();
  Click(2);
  EXPECT_EQ(shellState.launcher.result, LAUNCHER_RESULT_CANCEL);
}

TEST_F(LauncherTest, KeyboardWalksTheGroupsAndChoosesWithArrowsAndSpace) {
  // Tab: START, Cancel, the display group's checked button, then (colours disabled) resolution.
  std::vector<int32_t> focus;
  for (int i = 0; i < 5; i++) {
    Key(DIALOG_KEY_TAB);
    focus.push_back(DialogFocusId(dialog()));
  }
  EXPECT_EQ(focus, (std::vector<int32_t>{2, 1001, 1008, 1, 2}));
  // Two steps back from Cancel: START, then the checked resolution button.
  Key(DIALOG_KEY_BACK_TAB);
  Key(DIALOG_KEY_BACK_TAB);
  EXPECT_EQ(DialogFocusId(dialog()), 1008);
  Key(DIALOG_KEY_UP);  // arrows check as they move
  EXPECT_EQ(DialogFocusId(dialog()), 1007);
  EXPECT_TRUE(DialogIsChecked(dialog(), 1007));
  EXPECT_EQ(shellState.settings.screenWidth, 400);
  // From 1007 the first press goes to 1006 and the second wraps to 1008, so the width ends at 320
  // again.
  Key(DIALOG_KEY_UP);
  Key(DIALOG_KEY_UP);  // wraps within the group
  EXPECT_EQ(DialogFocusId(dialog()), 1008);
  EXPECT_EQ(shellState.settings.screenWidth, 320);
  Key(DIALOG_KEY_BACK_TAB);  // back to the display group
  EXPECT_EQ(DialogFocusId(dialog()), 1001);
  Key(DIALOG_KEY_UP);
  EXPECT_EQ(shellState.settings.windowed, 0);
  Key(DIALOG_KEY_TAB);  // the colour group is reachable now
  EXPECT_EQ(DialogFocusId(dialog()), 1004);
  Key(DIALOG_KEY_DOWN);  // 1004 is the last of its group in resource order: wraps to 1003
  EXPECT_EQ(DialogFocusId(dialog()), 1003);
  EXPECT_EQ(shellState.settings.screenBpp, 16);
  // From the colour group the three tabs visit 1008, START and Cancel.
  Key(DIALOG_KEY_TAB);
  Key(DIALOG_KEY_TAB);
  Key(DIALOG_KEY_TAB);
  EXPECT_EQ(DialogFocusId(dialog()), 2);
  // Space presses the button that has the focus, as a click would.
  Key(DIALOG_KEY_SPACE);
  EXPECT_EQ(shellState.launcher.result, LAUNCHER_RESULT_CANCEL);
}

// Draws the dialog in its real window under SDL's offscreen driver and
// writes what the window shows to launcher_dialog.png for a person to look at.
TEST_F(LauncherTest, DrawnDialogIsWrittenAsPng) {
  // The last argument keeps a driver that is already set in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // Full screen enables the colour buttons, so the picture shows them in their enabled look.
  Click(1000);
  Mouse(DIALOG_EVENT_MOUSE_DOWN, 1);  // START held down
  const int32_t w = dialog().width, h = dialog().height;
  std::vector<uint32_t> drawn(w * h), shown(w * h);
  DialogRender(dialog(), drawn.data(), w);
  ASSERT_EQ(DialogWindowOpen("Quillfen", 0, 0, w, h, VideoImage{nullptr, 0, 0}), 1);
  DialogWindowShow(drawn.data(), w, h);
  ASSERT_EQ(DialogWindowReadPixels(shown.data(), w, h), 1);
  DialogWindowClose();
  // The top byte read back from the window carries no colour, and drawn has zero there, so it is
  // cleared before the two are compared pixel by pixel.
  for (uint32_t& p : shown) p &= 0x00FFFFFF;
  EXPECT_EQ(shown, drawn);
  // Face colour around, dark text and the picture's colours all present.
  EXPECT_EQ(drawn[0], 0xC0C0C0u);
  // Counts pure black pixels; more than 500 shows that text was really drawn and not just the
  // background.
  size_t dark = 0;
  for (uint32_t p : drawn) dark += p == 0;
  EXPECT_GT(dark, 500u);
  const std::string path = std::string(VELMORA_BINARY_DIR) + "/tests/shell/launcher_dialog.png";
  EXPECT_EQ(WritePng(path.c_str(), drawn.data(), w, h, w * 4), 1) << path;
}

}  // namespace
