// The dialog toolkit on a small template of its own: groups, disabled
// controls, hit testing, the font's metrics.
#include "platform/dialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/dialog_font.h"

namespace {

constexpr uint32_t TAB = DIALOG_STYLE_TABSTOP, GROUP = DIALOG_STYLE_GROUP;

constexpr DialogControlTemplate controls[] = {
    {10, DIALOG_AUTO_RADIO, "a", 0, 0, 40, 10, TAB | GROUP},
    {11, DIALOG_AUTO_RADIO, "b", 0, 10, 40, 10, TAB},
    {12, DIALOG_AUTO_RADIO, "c", 0, 20, 40, 10, TAB},
    {DIALOG_NO_ID, DIALOG_GROUP_BOX, "box", 0, 0, 100, 100, 0},  // drawn over the radios, takes no clicks
    {20, DIALOG_PUSH_BUTTON, "go", 50, 0, 40, 14, TAB | GROUP},
    {21, DIALOG_PUSH_BUTTON, "stop", 50, 20, 40, 14, TAB},
};

constexpr DialogTemplate dialogTemplate = {"t", 100, 50, 8, controls, 6};

std::vector<int32_t> commands;
void Record(Dialog&, int32_t id) { commands.push_back(id); }

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    commands.clear();
    DialogCreate(d, dialogTemplate, Record);
  }
  void Key(int32_t key) { DialogHandleEvent(d, DialogEvent{DIALOG_EVENT_KEY, 0, 0, key}); }
  void ClickAt(int32_t x, int32_t y) {
    DialogHandleEvent(d, DialogEvent{DIALOG_EVENT_MOUSE_DOWN, x, y, 0});
    DialogHandleEvent(d, DialogEvent{DIALOG_EVENT_MOUSE_UP, x, y, 0});
  }
  Dialog d;
};

TEST_F(DialogTest, FontMetricsGiveEightPointDialogUnits) {
  EXPECT_EQ(DialogFontAverageWidth(8), 6);
  EXPECT_EQ(DialogFontLineHeight(8), 13);
  EXPECT_EQ(DialogUnitsToPixelsX(4, 8), 6);
  EXPECT_EQ(DialogUnitsToPixelsY(8, 8), 13);
  EXPECT_EQ(DialogUnitsToPixelsX(3, 8), 5);  // 4.5 rounds up, as MulDiv does
  EXPECT_EQ(DialogTextWidth("", 8), 0);
  EXPECT_EQ(DialogTextWidth("l", 8), 1);
  EXPECT_EQ(DialogTextWidth("ll", 8), 3);
  EXPECT_EQ(DialogTextWidth("ll", 16), 6);
}

TEST_F(DialogTest, EveryPrintableGlyphHasInkAndOthersFallBack) {
  uint32_t pixels[20 * 20];
  const VideoRect clip{0, 0, 20, 20};
  for (char c = 33; c < 127; c++) {
    std::fill(std::begin(pixels), std::end(pixels), 0u);
    const char text[2] = {c, 0};
    DialogDrawText(pixels, 20, clip, 2, 2, text, 1, 8);
    int ink = 0;
    for (uint32_t p : pixels) ink += p;
    EXPECT_GT(ink, 0) << c;
  }
  EXPECT_EQ(DialogTextWidth("\x01", 8), DialogTextWidth("?", 8));
  // Drawing outside the clip writes nothing.
  std::fill(std::begin(pixels), std::end(pixels), 0u);
  DialogDrawText(pixels, 20, VideoRect{0, 0, 0, 0}, 2, 2, "Hello", 1, 8);
  for (uint32_t p : pixels) ASSERT_EQ(p, 0u);
}

TEST_F(DialogTest, RadioGroupsDisabledControlsAndHits) {
  DialogCheckRadioButton(d, 10, 12, 10);
  DialogEnableControl(d, 11, 0);
  // The group box lies over the radios but a click goes to the control under it.
  const VideoRect& c = d.controls[2].rect;
  ClickAt(c.left + 2, c.top + 2);
  EXPECT_EQ(commands, std::vector<int32_t>{12});
  EXPECT_TRUE(DialogIsChecked(d, 12));
  EXPECT_FALSE(DialogIsChecked(d, 10));
  // Arrows skip the disabled member and wrap.
  Key(DIALOG_KEY_UP);
  EXPECT_EQ(DialogFocusId(d), 10);
  Key(DIALOG_KEY_DOWN);
  EXPECT_EQ(DialogFocusId(d), 12);
  // A click on the disabled member or on empty space does nothing.
  commands.clear();
  ClickAt(d.controls[1].rect.left + 2, d.controls[1].rect.top + 2);
  ClickAt(d.width - 1, d.height - 1);
  EXPECT_TRUE(commands.empty());
  // Enter away from the push buttons sends the default one, 1 without one.
  Key(DIALOG_KEY_ENTER);
  EXPECT_EQ(commands, std::vector<int32_t>{DIALOG_ID_OK});
  commands.clear();
  // The buttons' group moves with arrows; Enter presses the focused button.
  Key(DIALOG_KEY_TAB);
  EXPECT_EQ(DialogFocusId(d), 20);
  Key(DIALOG_KEY_RIGHT);
  EXPECT_EQ(DialogFocusId(d), 21);
  EXPECT_TRUE(commands.empty());  // moving between buttons presses nothing
  Key(DIALOG_KEY_ENTER);
  EXPECT_EQ(commands, std::vector<int32_t>{21});
}

TEST_F(DialogTest, ADestroyedDialogTakesNoInput) {
  DialogDestroy(d);
  Key(DIALOG_KEY_ESCAPE);
  DialogHandleEvent(d, DialogEvent{DIALOG_EVENT_CLOSE, 0, 0, 0});
  EXPECT_TRUE(commands.empty());
}

}  // namespace
