/*
 * Drives the output window through the headless backend, which records what a real screen would
 * show. A test sets the format or failure it wants in headlessVideo, calls DisplayInit, then
 * queues events that take effect only when PumpMessages runs. Frames handed to Present reach the
 * surface once the window has been activated. The results are read back from headlessVideo,
 * shellState and the recorded message boxes, all of them shared state, so tests that loop over
 * cases reset it between rounds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "shell/display.h"
#include "shell/shell_state.h"
#include "shell_fixture.h"

namespace {

constexpr VideoImage NO_ICON{nullptr, 0, 0};
// Both formats count 16 bits, so only the masks tell them apart: green has six bits in 0x07E0 and
// five in 0x03E0.
constexpr VideoPixelFormat FORMAT_565{16, 0xF800, 0x07E0, 0x001F};
constexpr VideoPixelFormat FORMAT_555{16, 0x7C00, 0x03E0, 0x001F};

using DisplayTest = ShellFixture;

std::vector<uint32_t> WhiteFrame(int32_t w, int32_t h) { return std::vector<uint32_t>(w * h, 0x00FFFFFF); }

// The event is only queued by the push; the pump delivers it. Pushing one explicitly also serves a
// backend whose showWindow slot is empty, where showing the window queues none.
void Activate() {
  HeadlessVideoPushEvent(VIDEO_EVENT_ACTIVATE);
  PumpMessages();
}

struct FormatCase {
  VideoPixelFormat format;
  int32_t expectedBpp;  // 0: not supported
};

TEST_F(DisplayTest, PixelFormatCheckFindsTheDepthOrRefusesTheMode) {
  const FormatCase cases[] = {
      {{32, 0x00FF0000, 0x0000FF00, 0x000000FF}, 32},
      {FORMAT_565, 16},
      {FORMAT_555, 15},
      {{15, 0x7C00, 0x03E0, 0x001F}, 15},
      {{16, 0x001F, 0x07E0, 0xF800}, 16},  // any other 16-bit masks count as 5-6-5
      {{24, 0x00FF0000, 0x0000FF00, 0x000000FF}, 0},
      {{8, 0, 0, 0}, 0},
  };
  for (const FormatCase& c : cases) {
    RecordedBoxes().clear();
    // No case expects 99, so an accepted format that left the setting untouched would be noticed.
    shellState.settings.screenBpp = 99;
    int ok = CheckPixelFormat(c.format);
    EXPECT_EQ(ok, c.expectedBpp != 0) << c.format.bitCount;
    if (ok) {
      EXPECT_EQ(shellState.settings.screenBpp, c.expectedBpp);
      EXPECT_TRUE(RecordedBoxes().empty());
    } else {
      // A refusal is reported by exactly one box, which is why the record is cleared before each
      // case.
      ASSERT_EQ(RecordedBoxes().size(), 1u);
      EXPECT_EQ(RecordedBoxes()[0].text, "Videomode not supported!\nPlease switch to a 16 or 32 BPP mode.");
      EXPECT_EQ(RecordedBoxes()[0].caption, "ERROR");
    }
  }
}

TEST_F(DisplayTest, WindowIsCentredWithTheDesktopFormatAndShown) {
  // The format has to be in place before DisplayInit, which takes the depth from it.
  headlessVideo.format = FORMAT_555;
  ASSERT_EQ(DisplayInit(NO_ICON, 320, 240, 32, 1), 1);
  EXPECT_EQ(shellState.settings.screenBpp, 15);  // the desktop's depth replaces the request
  EXPECT_EQ(shellState.display.convertBpp, 15);
  // The headless desktop is 1024 by 768, so the window's corner lies at 512 - 160 = 352 and 384 -
  // 120 = 264.
  EXPECT_EQ(headlessVideo.windowRect.left, 1024 / 2 - 160);
  EXPECT_EQ(headlessVideo.windowRect.top, 768 / 2 - 120);
  EXPECT_EQ(headlessVideo.windowRect.right - headlessVideo.windowRect.left, 320);
  EXPECT_TRUE(headlessVideo.windowShown);
  // 320 pixels of two bytes each, without padding.
  EXPECT_EQ(headlessVideo.pitch, 640);
}

// Presentation waits for the vertical sync unless --vsync off said otherwise.
TEST_F(DisplayTest, TheWindowIsAskedForWithTheVsyncSetting) {
  for (int32_t vsync : {1, 0}) {
    for (int32_t windowed : {1, 0}) {
      HeadlessVideoReset();
      // A fresh DisplayState has no choice of the test's in it, so the backend and the vsync
      // setting must be put in after this line, and both before DisplayInit.
      shellState.display = DisplayState{};
      shellState.display.backend = &HeadlessVideoBackend();
      shellState.display.vsync = vsync;
      ASSERT_EQ(DisplayInit(NO_ICON, 320, 240, 32, windowed), 1);
      EXPECT_EQ(headlessVideo.vsync, vsync) << windowed;
      ReleaseDisplay();
      DestroyOutputWindow();
    }
  }
  EXPECT_EQ(DisplayState{}.vsync, 1);
}

TEST_F(DisplayTest, UnsupportedDesktopDepthFailsTheWindow) {
  headlessVideo.format = VideoPixelFormat{24, 0xFF0000, 0xFF00, 0xFF};
  // The format's own message is the only box: no device failure message follows it.
  EXPECT_EQ(DisplayInit(NO_ICON, 320, 240, 32, 1), 0);
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"Videomode not supported!\nPlease switch to a 16 or 32 BPP mode."});
}

// The boxes are listed in the order they appear. In a window the first names the step that failed
// and the second gives the code; full screen shows only the second.
struct StepFailure {
  int32_t step;
  int32_t windowed;
  std::vector<std::string> boxes;
};

TEST_F(DisplayTest, FailingDeviceCallsAreReportedThenTheWindowIsDestroyed) {
  const StepFailure cases[] = {
      {HEADLESS_FAIL_OPEN_DEVICE, 1, {"-> DirectDrawCreate", "Direct Draw Init Failed (887600e1)\n"}},
      {HEADLESS_FAIL_PRIMARY, 1, {"-> CreateSurface", "Direct Draw Init Failed (887600e1)\n"}},
      {HEADLESS_FAIL_CLIPPER, 1, {"-> CreateClipper", "Direct Draw Init Failed (887600e1)\n"}},
      {HEADLESS_FAIL_BACK_SURFACE, 1, {"-> Generating BackBuffer", "Direct Draw Init Failed (887600e1)\n"}},
      {HEADLESS_FAIL_OPEN_DEVICE, 0, {"Direct Draw Init Failed (887600e1)\n"}},
      {HEADLESS_FAIL_DISPLAY_MODE, 0, {"Direct Draw Init Failed (887600e1)\n"}},
      {HEADLESS_FAIL_BACK_SURFACE, 0, {"Direct Draw Init Failed (887600e1)\n"}},
  };
  for (const StepFailure& c : cases) {
    // Every case starts from a new fixture state, since the one before left boxes, a posted quit
    // message and a failing step behind.
    SetUp();
    headlessVideo.failStep = c.step;
    // The code is above the largest int32_t, so it is stored as a negative number; the message
    // prints the same bits in hexadecimal as 887600e1.
    headlessVideo.failCode = static_cast<int32_t>(0x887600E1u);
    EXPECT_EQ(DisplayInit(NO_ICON, 320, 240, 16, c.windowed), 0) << c.step;
    EXPECT_EQ(BoxTexts(), c.boxes) << c.step << " windowed " << c.windowed;
    for (const RecordedBox& b : RecordedBoxes()) EXPECT_EQ(b.caption, "ERROR");
    EXPECT_FALSE(headlessVideo.windowOpen);
    EXPECT_TRUE(shellState.quitPosted);  // the destroy message posts the quit message
  }
}

TEST_F(DisplayTest, NoWindowMeansNoMessage) {
  // Without a window DisplayInit just returns 0, unlike a failing device step, which puts up a
  // box.
  headlessVideo.failStep = HEADLESS_FAIL_WINDOW;
  EXPECT_EQ(DisplayInit(NO_ICON, 320, 240, 32, 1), 0);
  EXPECT_TRUE(RecordedBoxes().empty());
}

TEST_F(DisplayTest, NothingIsPresentedBeforeTheFirstActivation) {
  ASSERT_EQ(DisplayInit(NO_ICON, 4, 2, 32, 1), 1);
  // Showing the headless window queues the activation; take the frame before it arrives.
  auto frame = WhiteFrame(4, 2);
  // The count is in pixels: 4 * 2 = 8. Before activation the frame is dropped altogether, and
  // lastPresented stays null so that no repaint can take it for a shown picture.
  Present(frame.data(), 8);
  EXPECT_EQ(headlessVideo.blits, 0);
  EXPECT_EQ(shellState.display.lastPresented, nullptr);
  PumpMessages();
  Present(frame.data(), 8);
  EXPECT_EQ(headlessVideo.blits, 1);
  EXPECT_EQ(shellState.display.lastPresented, frame.data());
}

TEST_F(DisplayTest, PaddedPitchIsFilledRowByRow) {
  headlessVideo.format = FORMAT_565;
  // Five pixels of two bytes make 10 bytes, and 6 of padding make a pitch of 16. A copy that took
  // the frame as one block would put the second row 6 bytes too early.
  headlessVideo.pitchPadding = 6;
  ASSERT_EQ(DisplayInit(NO_ICON, 5, 3, 16, 1), 1);
  Activate();
  std::vector<uint32_t> frame(15);
  // Shifting by 19 puts the index into red's top five bits, which 5-6-5 keeps at bit 11: pixel 14
  // is 0x00700000 and becomes 0x7000. Indices up to 14 fit in five bits, so each pixel tells its
  // own position.
  for (int i = 0; i < 15; i++) frame[i] = i == 0 ? 0x00FFFFFF : static_cast<uint32_t>(i) << 19;
  // The surface has its size only after DisplayInit, and the marker bytes must be there before
  // Present so that any write into the padding shows.
  std::memset(headlessVideo.surface.data(), 0xEE, headlessVideo.surface.size());
  Present(frame.data(), 15);
  ASSERT_EQ(headlessVideo.pitch, 16);
  for (int y = 0; y < 3; y++) {
    const uint8_t* row = headlessVideo.surface.data() + y * 16;
    for (int x = 0; x < 5; x++) {
      uint16_t v;
      // The row is a plain byte pointer; copying the two bytes out avoids reading it through a
      // pointer of another type.
      std::memcpy(&v, row + x * 2, 2);
      uint16_t expected = y == 0 && x == 0 ? 0xFFDF : static_cast<uint16_t>((y * 5 + x) << 11);
      EXPECT_EQ(v, expected) << x << "," << y;
    }
    for (int pad = 10; pad < 16; pad++) EXPECT_EQ(row[pad], 0xEE) << "padding of row " << y;
  }
}

TEST_F(DisplayTest, FullScreenFlipsAndHidesTheCursor) {
  ASSERT_EQ(DisplayInit(NO_ICON, 320, 240, 16, 0), 1);
  EXPECT_TRUE(headlessVideo.fullScreen);
  EXPECT_EQ(shellState.settings.screenBpp, 32);  // the headless mode reports 32 bits
  Activate();
  auto frame = WhiteFrame(320, 240);
  Present(frame.data(), 320 * 240);
  // Full screen presents by a flip where a window uses a blit, so exactly one of the two counters
  // moves.
  EXPECT_EQ(headlessVideo.flips, 1);
  EXPECT_EQ(headlessVideo.blits, 0);
  HeadlessVideoPushEvent(VIDEO_EVENT_SET_CURSOR);
  PumpMessages();
  EXPECT_TRUE(headlessVideo.cursorHidden);
}

// A backend may leave the slots it has no use for empty (the browser's canvas
// does): the set-up steps succeed without them and presenting still reaches
// the surface, in a window and full screen.
TEST_F(DisplayTest, EmptyOptionalSlotsAreSkipped) {
  // This is a copy of the backend's table, so emptying slots here leaves the one other tests use
  // as it was.
  VideoBackend bare = HeadlessVideoBackend();
  bare.moveWindow = nullptr;
  bare.showWindow = nullptr;
  bare.openDevice = nullptr;
  bare.setDisplayMode = nullptr;
  bare.createPrimary = nullptr;
  bare.attachClipper = nullptr;
  bare.unlock = nullptr;
  bare.restore = nullptr;
  bare.hideCursor = nullptr;
  bare.capturePointer = nullptr;
  for (int32_t windowed : {1, 0}) {
    HeadlessVideoReset();
    // The state is cleared before the backend is selected, as clearing it afterwards would lose
    // the selection.
    shellState.display = DisplayState{};
    shellState.quitPosted = 0;  // the last round destroyed its window
    DisplaySelectBackend(bare);
    ASSERT_EQ(DisplayInit(NO_ICON, 4, 2, 32, windowed), 1) << windowed;
    EXPECT_TRUE(RecordedBoxes().empty());
    EXPECT_FALSE(headlessVideo.windowShown);  // nothing called the empty slot
    // With showWindow empty no activation is waiting in the queue; without this call Present would
    // draw nothing.
    Activate();
    HeadlessVideoPushEvent(VIDEO_EVENT_SET_CURSOR);
    PumpMessages();
    auto frame = WhiteFrame(4, 2);
    Present(frame.data(), 8);
    EXPECT_EQ(windowed ? headlessVideo.blits : headlessVideo.flips, 1) << windowed;
    EXPECT_EQ(shellState.display.lastPresented, frame.data());
    uint32_t first;
    // The surface is 32 bits deep here, so the first four bytes are the frame's first pixel
    // unchanged.
    std::memcpy(&first, headlessVideo.surface.data(), 4);
    EXPECT_EQ(first, 0x00FFFFFFu);
    ReleaseDisplay();
    DestroyOutputWindow();
  }
}

TEST_F(DisplayTest, WindowKeepsTheCursor) {
  ASSERT_EQ(DisplayInit(NO_ICON, 320, 240, 32, 1), 1);
  HeadlessVideoPushEvent(VIDEO_EVENT_SET_CURSOR);
  PumpMessages();
  EXPECT_FALSE(headlessVideo.cursorHidden);
}

TEST_F(DisplayTest, MoveAndSizeRepaintTheLastFrameToTheNewClientArea) {
  ASSERT_EQ(DisplayInit(NO_ICON, 4, 2, 32, 1), 1);
  Activate();
  HeadlessVideoMoveClient(VideoRect{10, 10, 20, 20}, VIDEO_EVENT_MOVE);
  PumpMessages();
  EXPECT_EQ(headlessVideo.blits, 0);  // nothing presented yet: nothing to repaint
  auto frame = WhiteFrame(4, 2);
  Present(frame.data(), 8);
  HeadlessVideoMoveClient(VideoRect{100, 50, 900, 650}, VIDEO_EVENT_SIZE);
  PumpMessages();
  // One blit came from Present and one from the size event, which shows the same frame again in
  // the new area.
  EXPECT_EQ(headlessVideo.blits, 2);
  EXPECT_EQ(headlessVideo.lastBlit.right, 900);
  EXPECT_EQ(headlessVideo.lastBlit.bottom, 650);
  // A client area without size (minimised) is not blitted to; the show goes on
  // presenting, and the window restored shows the latest frame.
  HeadlessVideoMoveClient(VideoRect{0, 0, 0, 0}, VIDEO_EVENT_SIZE);
  PumpMessages();
  EXPECT_EQ(headlessVideo.blits, 2);
  // A second buffer with the same contents: lastPresented keeps the caller's address, so only a
  // different one proves that the later frame was taken.
  auto later = WhiteFrame(4, 2);
  Present(later.data(), 8);
  EXPECT_EQ(headlessVideo.blits, 2);
  EXPECT_EQ(shellState.display.lastPresented, later.data());
  EXPECT_FALSE(shellState.fatalError);
  HeadlessVideoMoveClient(VideoRect{100, 50, 900, 650}, VIDEO_EVENT_SIZE);
  PumpMessages();
  // The third blit comes from the restored size alone, with no new call to Present.
  EXPECT_EQ(headlessVideo.blits, 3);
  EXPECT_EQ(headlessVideo.lastBlit.right, 900);
}

TEST_F(DisplayTest, FailedLockShowsThePreviousPicture) {
  ASSERT_EQ(DisplayInit(NO_ICON, 4, 2, 32, 1), 1);
  Activate();
  // When the lock fails the frame is not copied: white would make the first byte 0xFF, but it
  // stays 0. The blit still takes place, and lastPresented is not moved to a frame that never
  // reached the surface.
  headlessVideo.lockFails = 1;
  auto frame = WhiteFrame(4, 2);
  Present(frame.data(), 8);
  EXPECT_EQ(shellState.display.lastPresented, nullptr);
  EXPECT_EQ(headlessVideo.surface[0], 0);
  EXPECT_EQ(headlessVideo.blits, 1);
}

TEST_F(DisplayTest, EscapeAndCloseBoxEndInTheQuitMessage) {
  for (int32_t kind : {VIDEO_EVENT_KEY_ESCAPE, VIDEO_EVENT_CLOSE}) {
    SetUp();
    ASSERT_EQ(DisplayInit(NO_ICON, 4, 2, 32, 1), 1);
    // An ordinary key waits ahead of the ending event, and the pump has to get past it to the one
    // that ends the show.
    HeadlessVideoPushEvent(VIDEO_EVENT_KEY_OTHER);
    HeadlessVideoPushEvent(kind);
    // PumpMessages returns 0 once the quit message is reached, which tells the caller to stop.
    EXPECT_EQ(PumpMessages(), 0) << kind;
    EXPECT_FALSE(headlessVideo.windowOpen);
    // Exactly one release, although the window is destroyed in the same pump.
    EXPECT_EQ(headlessVideo.released, 1);
    EXPECT_EQ(shellState.quitCode, 0);
    EXPECT_FALSE(shellState.fatalError);
  }
}

TEST_F(DisplayTest, FatalExitReleasesShowsTheMessageAndDestroysTheWindow) {
  ASSERT_EQ(DisplayInit(NO_ICON, 4, 2, 32, 1), 1);
  // A message marks the end as an error and appears under the caption "Error", where the display's
  // own failures use "ERROR".
  ShellFatalExit("EXCEPTION:\n  [bad]  sorry...");
  EXPECT_EQ(headlessVideo.released, 1);
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].caption, "Error");
  EXPECT_EQ(RecordedBoxes()[0].text, "EXCEPTION:\n  [bad]  sorry...");
  EXPECT_TRUE(shellState.fatalError);
  EXPECT_EQ(PumpMessages(), 0);
  // Without a message (Terminate) the show ends quietly and normally.
  SetUp();
  ASSERT_EQ(DisplayInit(NO_ICON, 4, 2, 32, 1), 1);
  // A null message leaves fatalError clear and shows no box, yet the next pump returns 0 just as
  // after an error.
  ShellFatalExit(nullptr);
  EXPECT_TRUE(RecordedBoxes().empty());
  EXPECT_FALSE(shellState.fatalError);
  EXPECT_EQ(PumpMessages(), 0);
}

}  // namespace
