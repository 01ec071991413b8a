// Keyboard and mouse input of a dialog: focus movement, radio groups, buttons.
#include "platform/dialog.h"

namespace {

bool Focusable(const DialogControl& c) { return c.enabled && (c.source->style & DIALOG_STYLE_TABSTOP); }
bool IsRadio(const DialogControl& c) { return c.source->kind == DIALOG_AUTO_RADIO; }
bool IsButton(const DialogControl& c) { return c.source->kind == DIALOG_PUSH_BUTTON; }

// The group of control i runs from the nearest control at or before it that
// starts a group (or the first control) up to the next one that starts a group.
int32_t GroupStart(const Dialog& d, int32_t i) {
  while (i > 0 && !(d.controls[i].source->style & DIALOG_STYLE_GROUP)) i--;
  return i;
}

int32_t GroupEnd(const Dialog& d, int32_t i) {  // one past the last member
  i++;
  while (i < d.controlCount && !(d.controls[i].source->style & DIALOG_STYLE_GROUP)) i++;
  return i;
}

// Checks an auto radio button and clears the other radio buttons of its group.
void CheckRadio(Dialog& d, int32_t i) {
  for (int32_t j = GroupStart(d, i), end = GroupEnd(d, i); j < end; j++) {
    if (IsRadio(d.controls[j])) d.controls[j].checked = j == i;
  }
}

void Click(Dialog& d, int32_t i) {
  DialogControl& c = d.controls[i];
  if (!c.enabled) return;
  if (IsRadio(c)) CheckRadio(d, i);
  if (IsRadio(c) || IsButton(c)) DialogSendCommand(d, c.source->id);
}

// Tab lands on a radio group's checked button, as a dialog manager does.
int32_t TabTarget(const Dialog& d, int32_t i) {
  if (!IsRadio(d.controls[i])) return i;
  for (int32_t j = GroupStart(d, i), end = GroupEnd(d, i); j < end; j++) {
    if (IsRadio(d.controls[j]) && d.controls[j].checked && Focusable(d.controls[j])) return j;
  }
  return i;
}

// Next focusable control in direction step (+1/-1), one per group, wrapping.
void MoveTab(Dialog& d, int32_t step) {
  int32_t n = d.controlCount;
  if (n == 0) return;
  int32_t from = d.focus < 0 ? (step > 0 ? n - 1 : 0) : d.focus;
  int32_t fromGroup = GroupStart(d, from);
  for (int32_t k = 1; k <= n; k++) {
    int32_t i = ((from + step * k) % n + n) % n;
    if (!Focusable(d.controls[i])) continue;
    if (IsRadio(d.controls[i]) && GroupStart(d, i) == fromGroup && IsRadio(d.controls[from])) continue;
    d.focus = TabTarget(d, i);
    return;
  }
}

// Arrow keys move within the focused control's group; a radio button that
// gets the focus this way is also checked and sends its command.
void MoveArrow(Dialog& d, int32_t step) {
  if (d.focus < 0) return;
  int32_t start = GroupStart(d, d.focus), end = GroupEnd(d, d.focus), size = end - start;
  for (int32_t k = 1; k < size; k++) {
    int32_t i = start + ((d.focus - start + step * k) % size + size) % size;
    const DialogControl& c = d.controls[i];
    if (!c.enabled || !(IsRadio(c) || IsButton(c))) continue;
    d.focus = i;
    if (IsRadio(c)) Click(d, i);
    return;
  }
}

// Enter presses the push button that has the focus (it is drawn as the
// default one then), otherwise the default button.
int32_t DefaultButton(const Dialog& d) {
  if (d.focus >= 0 && IsButton(d.controls[d.focus]) && d.controls[d.focus].enabled)
    return d.controls[d.focus].source->id;
  for (int32_t i = 0; i < d.controlCount; i++) {
    if (d.controls[i].source->style & DIALOG_STYLE_DEFAULT) return d.controls[i].source->id;
  }
  return DIALOG_ID_OK;
}

void HandleKey(Dialog& d, int32_t key) {
  switch (key) {
    case DIALOG_KEY_TAB:
      MoveTab(d, 1);
      break;
    case DIALOG_KEY_BACK_TAB:
      MoveTab(d, -1);
      break;
    case DIALOG_KEY_LEFT:
    case DIALOG_KEY_UP:
      MoveArrow(d, -1);
      break;
    case DIALOG_KEY_RIGHT:
    case DIALOG_KEY_DOWN:
      MoveArrow(d, 1);
      break;
    case DIALOG_KEY_SPACE:
      if (d.focus >= 0) Click(d, d.focus);
      break;
    case DIALOG_KEY_ENTER:
      DialogSendCommand(d, DefaultButton(d));
      break;
    case DIALOG_KEY_ESCAPE:
      DialogSendCommand(d, DIALOG_ID_CANCEL);
      break;
    default:
      break;
  }
}

bool Inside(const VideoRect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The topmost clickable control under the pointer (later controls lie on top).
int32_t HitTest(const Dialog& d, int32_t x, int32_t y) {
  for (int32_t i = d.controlCount - 1; i >= 0; i--) {
    const DialogControl& c = d.controls[i];
    if ((IsRadio(c) || IsButton(c)) && c.enabled && Inside(c.rect, x, y)) return i;
  }
  return -1;
}

void HandleMouse(Dialog& d, const DialogEvent& e) {
  int32_t hit = HitTest(d, e.x, e.y);
  if (e.kind == DIALOG_EVENT_MOUSE_DOWN) {
    d.pressed = hit;
    d.pressedInside = hit >= 0;
    if (hit >= 0 && Focusable(d.controls[hit])) d.focus = hit;
  } else if (e.kind == DIALOG_EVENT_MOUSE_MOVE) {
    if (d.pressed >= 0) d.pressedInside = hit == d.pressed;
  } else if (e.kind == DIALOG_EVENT_MOUSE_UP) {
    int32_t pressed = d.pressed;
    d.pressed = -1;
    d.pressedInside = 0;
    if (pressed >= 0 && hit == pressed) Click(d, pressed);
  }
}

}  // namespace

void DialogHandleEvent(Dialog& dialog, const DialogEvent& event) {
  if (dialog.destroyed) return;
  switch (event.kind) {
    case DIALOG_EVENT_KEY:
      HandleKey(dialog, event.key);
      break;
    case DIALOG_EVENT_CLOSE:
      DialogSendCommand(dialog, DIALOG_ID_CANCEL);
      break;
    case DIALOG_EVENT_REDRAW:
      break;
    default:
      HandleMouse(dialog, event);
      break;
  }
  dialog.changed = 1;
}
