// The output window's messages: activation, cursor, Escape, close, move and
// size, destruction; and the pump the main loop runs.
#include "core/console.h"
#include "core/fatal.h"
#include "platform/messagebox.h"
#include "shell/display.h"
#include "shell/shell_state.h"
#include "shell/watch.h"

namespace {

void OnActivate() { shellState.display.activated = 1; }

void OnSetCursor() {
  const VideoBackend* b = shellState.display.backend;
  if (!shellState.settings.windowed && b && b->hideCursor) b->hideCursor();
}

void OnEscape() { shellState.closePosted = 1; }

// The close message's default processing destroys the window.
void OnClose() { DestroyOutputWindow(); }

void OnKeyOther() {}

// The keys that steer a watched show; without --watch they are other keys.
void OnSpace() { WatchKey(VIDEO_EVENT_KEY_SPACE); }
void OnLeft() { WatchKey(VIDEO_EVENT_KEY_LEFT); }
void OnRight() { WatchKey(VIDEO_EVENT_KEY_RIGHT); }
void OnHome() { WatchKey(VIDEO_EVENT_KEY_HOME); }

// The picture follows the window at once.
void OnMoveOrSize() {
  DisplayState& d = shellState.display;
  if (!d.backend || !d.windowOpen) return;
  d.backend->clientRect(&d.clientRect);
  const DisplaySettings& s = shellState.settings;
  if (d.lastPresented) Present(d.lastPresented, s.screenWidth * s.screenHeight);
}

struct MessageHandler {
  int32_t kind;
  void (*handle)();
};

constexpr MessageHandler handlers[] = {
    {VIDEO_EVENT_ACTIVATE, OnActivate}, {VIDEO_EVENT_SET_CURSOR, OnSetCursor},
    {VIDEO_EVENT_KEY_ESCAPE, OnEscape}, {VIDEO_EVENT_KEY_OTHER, OnKeyOther},
    {VIDEO_EVENT_CLOSE, OnClose},       {VIDEO_EVENT_MOVE, OnMoveOrSize},
    {VIDEO_EVENT_SIZE, OnMoveOrSize},   {VIDEO_EVENT_KEY_SPACE, OnSpace},
    {VIDEO_EVENT_KEY_LEFT, OnLeft},     {VIDEO_EVENT_KEY_RIGHT, OnRight},
    {VIDEO_EVENT_KEY_HOME, OnHome},
};

// The destroy message: release, post the quit message with exit code 0.
void OnDestroy() {
  ReleaseDisplay();
  shellState.quitPosted = 1;
  shellState.quitCode = 0;
}

}  // namespace

void WindowProc(int32_t eventKind) {
  for (const MessageHandler& h : handlers) {
    if (h.kind == eventKind) {
      h.handle();
      return;
    }
  }
}

void ReleaseDisplay() {
  DisplayState& d = shellState.display;
  if (!d.deviceOpen || !d.backend) return;
  d.backend->release();
  d.deviceOpen = 0;
}

void DestroyOutputWindow() {
  DisplayState& d = shellState.display;
  if (!d.windowOpen) return;
  OnDestroy();  // the destroy message arrives while the window and its surfaces still exist
  d.backend->destroyWindow();
  d.windowOpen = 0;
}

int PumpMessages() {
  for (;;) {
    if (shellState.quitPosted) return 0;
    if (shellState.interrupted) {
      shellState.interrupted = 0;
      shellState.closePosted = 1;
    }
    if (shellState.closePosted) {
      shellState.closePosted = 0;
      if (shellState.display.windowOpen) WindowProc(VIDEO_EVENT_CLOSE);
      continue;
    }
    VideoEvent event{};
    const DisplayState& d = shellState.display;
    if (!d.windowOpen || !d.backend || !d.backend->pollEvent(&event)) return 1;
    WindowProc(event.kind);
  }
}

void ShellFatalExit(const char* message) {
  ReleaseDisplay();
  if (message) {
    ConsoleEndLine();
    shellState.fatalError = 1;
    ShowMessageBox(message, "Error", MESSAGE_BOX_OK);
  }
  DestroyOutputWindow();
}
