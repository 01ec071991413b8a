#pragma once
// A dialog drawn by the program itself: a template of controls in dialog
// units, the run-time state of each control (checked, enabled), keyboard focus
// and mouse capture, and the commands it sends to the dialog procedure. The
// logic here knows nothing of windows; a backend feeds it DialogEvents and
// shows what DialogRender draws.

#include <cstdint>

#include "platform/video.h"

enum DialogControlKind : int32_t {
  DIALOG_PUSH_BUTTON = 0,
  DIALOG_GROUP_BOX,
  DIALOG_AUTO_RADIO,
  DIALOG_STATIC_TEXT,
  DIALOG_STATIC_BITMAP,
};

enum DialogStyle : uint32_t {
  DIALOG_STYLE_GROUP = 1,    // starts a group (radio groups, arrow-key movement)
  DIALOG_STYLE_TABSTOP = 2,  // reached by Tab
  DIALOG_STYLE_DEFAULT = 4,  // the button Enter presses
};

constexpr int32_t DIALOG_NO_ID = -1;

struct DialogControlTemplate {
  int32_t id;
  int32_t kind;
  const char* text;
  int32_t x, y, width, height;  // dialog units
  uint32_t style;
};

struct DialogTemplate {
  const char* caption;
  int32_t width, height;  // dialog units
  int32_t fontPoints;
  const DialogControlTemplate* controls;
  int32_t controlCount;
};

constexpr int DIALOG_MAX_CONTROLS = 32;

struct DialogControl {
  const DialogControlTemplate* source;
  VideoRect rect;  // pixels in the client area
  int32_t checked;
  int32_t enabled;
};

struct Dialog;
using DialogProc = void (*)(Dialog& dialog, int32_t commandId);

struct Dialog {
  const DialogTemplate* source = nullptr;
  DialogControl controls[DIALOG_MAX_CONTROLS]{};
  int32_t controlCount = 0;
  int32_t width = 0, height = 0;  // client area in pixels
  int32_t focus = -1;             // index of the control with the keyboard focus
  int32_t pressed = -1;           // index of the button held down by the mouse
  int32_t pressedInside = 0;      // the pointer is still over the held button
  int32_t destroyed = 0;
  int32_t changed = 1;  // needs drawing
  DialogProc proc = nullptr;
  VideoImage bitmap{nullptr, 0, 0};  // the picture of the static bitmap control
};

// Dialog units to pixels for the template's font: x × base width / 4,
// y × base height / 8, rounded to nearest.
int32_t DialogUnitsToPixelsX(int32_t units, int32_t fontPoints);
int32_t DialogUnitsToPixelsY(int32_t units, int32_t fontPoints);

// Lays out the controls; all start enabled and unchecked, focus on the first tab stop.
void DialogCreate(Dialog& dialog, const DialogTemplate& source, DialogProc proc);
void DialogDestroy(Dialog& dialog);

int32_t DialogFindControl(const Dialog& dialog, int32_t id);  // index or -1
void DialogCheckRadioButton(Dialog& dialog, int32_t firstId, int32_t lastId, int32_t checkId);
void DialogEnableControl(Dialog& dialog, int32_t id, int32_t enabled);
int32_t DialogIsChecked(const Dialog& dialog, int32_t id);
int32_t DialogIsEnabled(const Dialog& dialog, int32_t id);
int32_t DialogFocusId(const Dialog& dialog);
void DialogSendCommand(Dialog& dialog, int32_t id);

// Input, as the window system reports it.
enum DialogEventKind : int32_t {
  DIALOG_EVENT_MOUSE_DOWN = 1,
  DIALOG_EVENT_MOUSE_UP,
  DIALOG_EVENT_MOUSE_MOVE,
  DIALOG_EVENT_KEY,
  DIALOG_EVENT_CLOSE,   // the close box
  DIALOG_EVENT_REDRAW,  // the window system lost the picture
};

enum DialogKey : int32_t {
  DIALOG_KEY_TAB = 1,
  DIALOG_KEY_BACK_TAB,  // Shift+Tab
  DIALOG_KEY_LEFT,
  DIALOG_KEY_RIGHT,
  DIALOG_KEY_UP,
  DIALOG_KEY_DOWN,
  DIALOG_KEY_SPACE,
  DIALOG_KEY_ENTER,
  DIALOG_KEY_ESCAPE,
};

struct DialogEvent {
  int32_t kind;
  int32_t x, y;  // mouse events: client pixels
  int32_t key;   // key events
};

// Enter presses the focused push button, else the default button; Escape and
// the close box send Cancel (2).
constexpr int32_t DIALOG_ID_OK = 1;
constexpr int32_t DIALOG_ID_CANCEL = 2;

void DialogHandleEvent(Dialog& dialog, const DialogEvent& event);

// Draws the whole client area into pixels (0x00RRGGBB, pitch in pixels).
void DialogRender(const Dialog& dialog, uint32_t* pixels, int32_t pitch);
