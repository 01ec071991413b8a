// The dialog window of the current platform, with the queue of injected
// events in front of it.
#include "platform/dialog_window.h"

#include "platform/window_platform.h"

namespace {

constexpr int INJECTED_MAX = 16;

// A first-in, first-out queue whose oldest event is at index 0.
struct DialogWindowState {
  DialogEvent injected[INJECTED_MAX]{};
  int injectedCount = 0;
};

DialogWindowState dialogWindow;

// Null on a platform without a dialog window, so callers test it before use.
const DialogWindowOps* Ops() { return CurrentWindowPlatform().dialogWindow; }

int TakeInjected(DialogEvent* event) {
  DialogWindowState& s = dialogWindow;
  if (s.injectedCount == 0) return 0;
  *event = s.injected[0];
  // Moves the rest down one place to keep their order.
  for (int i = 1; i < s.injectedCount; i++) s.injected[i - 1] = s.injected[i];
  s.injectedCount--;
  return 1;
}

}  // namespace

int DialogWindowOpen(const char* caption, int32_t left, int32_t top, int32_t width, int32_t height,
                     const VideoImage& icon) {
  return Ops() ? Ops()->open(caption, left, top, width, height, icon) : 0;
}

void DialogWindowInjectEvent(const DialogEvent& event) {
  DialogWindowState& s = dialogWindow;
  // Once 16 events are waiting, further ones are dropped.
  if (s.injectedCount < INJECTED_MAX) s.injected[s.injectedCount++] = event;
}

// An injected event short-circuits the test, so the platform is asked only when the queue is
// empty.
int DialogWindowPoll(DialogEvent* event) { return TakeInjected(event) || (Ops() && Ops()->poll(event)); }

// With an event already injected this returns at once, without sleeping.
int DialogWindowWait(DialogEvent* event, int32_t timeoutMs) {
  return TakeInjected(event) || (Ops() && Ops()->wait(event, timeoutMs));
}

void DialogWindowShow(const uint32_t* pixels, int32_t width, int32_t height) {
  if (Ops()) Ops()->show(pixels, width, height);
}

int DialogWindowReadPixels(uint32_t* pixels, int32_t width, int32_t height) {
  return Ops() ? Ops()->readPixels(pixels, width, height) : 0;
}

void DialogWindowClose() {
  if (Ops()) Ops()->close();
}

// Uses the video backend rather than Ops(), so it does not depend on a dialog window being
// available.
void DialogDesktopSize(int32_t* width, int32_t* height) {
  CurrentWindowPlatform().video->desktopSize(width, height);
}
