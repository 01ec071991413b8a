// The output window on the SDL backend, under SDL's offscreen driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "shell/display.h"
#include "shell/shell_state.h"
#include "shell_fixture.h"

namespace {

class SdlDisplayTest : public ShellFixture {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ShellFixture::SetUp();
    DisplaySelectBackend(SdlVideoBackend());
  }
  void TearDown() override {
    ShellFatalExit(nullptr);
    ShellFixture::TearDown();
  }
  // The window system activates the shown window some messages later.
  static void PumpUntilActive() {
    for (int i = 0; i < 100 && !shellState.display.activated; i++) PumpMessages();
  }
};

struct SdlCase {
  int32_t windowed, bpp, width, height, expectedBpp;
};

TEST_F(SdlDisplayTest, WindowAndFullScreenPresentInTheirDepth) {
  const SdlCase cases[] = {
      {1, 16, 320, 240, 32},  // a window takes the desktop's depth
      {0, 16, 640, 480, 16},  // full screen the depth asked for
      {0, 32, 400, 300, 32},
  };
  for (const SdlCase& c : cases) {
    SetUp();
    ASSERT_EQ(DisplayInit(VideoImage{nullptr, 0, 0}, c.width, c.height, c.bpp, c.windowed), 1) << c.bpp;
    EXPECT_EQ(shellState.settings.screenBpp, c.expectedBpp);
    EXPECT_TRUE(RecordedBoxes().empty());
    PumpUntilActive();
    EXPECT_TRUE(shellState.display.activated);
    std::vector<uint32_t> frame(c.width * c.height, 0x00FFFFFF);
    Present(frame.data(), c.width * c.height);
    EXPECT_EQ(shellState.display.lastPresented, frame.data());
    ShellFatalExit(nullptr);
    EXPECT_EQ(PumpMessages(), 0);
  }
}

// Escape and the close box destroy the window while its surfaces still exist:
// the destroy message releases them first, and the show ends with the quit message.
TEST_F(SdlDisplayTest, EscapeAndCloseBoxEndTheShowCleanly) {
  for (int32_t kind : {VIDEO_EVENT_KEY_ESCAPE, VIDEO_EVENT_CLOSE}) {
    SetUp();
    ASSERT_EQ(DisplayInit(VideoImage{nullptr, 0, 0}, 320, 240, 32, 1), 1) << kind;
    const VideoRect& r = shellState.display.clientRect;
    EXPECT_EQ(r.right - r.left, 320);  // the client area has the frame's size
    EXPECT_EQ(r.bottom - r.top, 240);
    PumpUntilActive();
    std::vector<uint32_t> frame(320 * 240, 0x00FF8000);
    Present(frame.data(), 320 * 240);
    WindowProc(kind);
    EXPECT_EQ(PumpMessages(), 0) << kind;
    EXPECT_FALSE(shellState.display.windowOpen);
    EXPECT_FALSE(shellState.display.deviceOpen);
    EXPECT_FALSE(shellState.fatalError);
  }
}

}  // namespace
