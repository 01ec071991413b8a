/*
 * Turns a dialog template into pixel-sized run-time controls and keeps their checked, enabled and
 * focus state. DialogCreate has to run first, and the template must outlive the dialog, which
 * keeps pointers into it. Checking, enabling and sending commands set changed to ask for a redraw.
 * Commands reach the procedure through DialogSendCommand until DialogDestroy marks the dialog.
 */
#include "platform/dialog.h"

#include "platform/dialog_font.h"

namespace {

// Windows' MulDiv: rounded to nearest.
int32_t ScaleRounded(int32_t value, int32_t numerator, int32_t denominator) {
  // The product is formed in 64 bits so it cannot overflow, and half the denominator is added away
  // from zero before the truncating division: 7 units at width 6 give (42 + 2) / 4 = 11, and -7
  // units give -11.
  int64_t product = static_cast<int64_t>(value) * numerator;
  return static_cast<int32_t>((product + (product >= 0 ? denominator / 2 : -denominator / 2)) / denominator);
}

bool TakesFocus(const DialogControl& control) {
  return control.enabled && (control.source->style & DIALOG_STYLE_TABSTOP);
}

}  // namespace

int32_t DialogUnitsToPixelsX(int32_t units, int32_t fontPoints) {
  return ScaleRounded(units, DialogFontAverageWidth(fontPoints), 4);
}

int32_t DialogUnitsToPixelsY(int32_t units, int32_t fontPoints) {
  return ScaleRounded(units, DialogFontLineHeight(fontPoints), 8);
}

void DialogCreate(Dialog& dialog, const DialogTemplate& source, DialogProc proc) {
  dialog = Dialog{};
  dialog.source = &source;
  dialog.proc = proc;
  const int32_t points = source.fontPoints;
  dialog.width = DialogUnitsToPixelsX(source.width, points);
  dialog.height = DialogUnitsToPixelsY(source.height, points);
  for (int32_t i = 0; i < source.controlCount && i < DIALOG_MAX_CONTROLS; i++) {
    const DialogControlTemplate& c = source.controls[i];
    // Size is scaled apart from position, so controls of equal template width get equal pixel
    // width wherever they stand.
    int32_t left = DialogUnitsToPixelsX(c.x, points), top = DialogUnitsToPixelsY(c.y, points);
    dialog.controls[i] = DialogControl{&c,
                                       VideoRect{left, top, left + DialogUnitsToPixelsX(c.width, points),
                                                 top + DialogUnitsToPixelsY(c.height, points)},
                                       0, 1};
    dialog.controlCount++;
  }
  // The reset above left focus at -1, which ends this loop at the first match and remains if no
  // control is a tab stop.
  for (int32_t i = 0; i < dialog.controlCount && dialog.focus < 0; i++) {
    if (TakesFocus(dialog.controls[i])) dialog.focus = i;
  }
}

void DialogDestroy(Dialog& dialog) { dialog.destroyed = 1; }

int32_t DialogFindControl(const Dialog& dialog, int32_t id) {
  // Without this test, a search for the no-id value would match the first control that has no id.
  if (id == DIALOG_NO_ID) return -1;
  for (int32_t i = 0; i < dialog.controlCount; i++) {
    if (dialog.controls[i].source->id == id) return i;
  }
  return -1;
}

void DialogCheckRadioButton(Dialog& dialog, int32_t firstId, int32_t lastId, int32_t checkId) {
  for (int32_t i = 0; i < dialog.controlCount; i++) {
    int32_t id = dialog.controls[i].source->id;
    // Controls with ids outside the range keep their state; a checkId outside it clears the whole
    // range.
    if (id >= firstId && id <= lastId) dialog.controls[i].checked = id == checkId;
  }
  dialog.changed = 1;
}

void DialogEnableControl(Dialog& dialog, int32_t id, int32_t enabled) {
  int32_t i = DialogFindControl(dialog, id);
  if (i < 0) return;
  dialog.controls[i].enabled = enabled != 0;
  dialog.changed = 1;
}

int32_t DialogIsChecked(const Dialog& dialog, int32_t id) {
  int32_t i = DialogFindControl(dialog, id);
  return i >= 0 && dialog.controls[i].checked;
}

int32_t DialogIsEnabled(const Dialog& dialog, int32_t id) {
  int32_t i = DialogFindControl(dialog, id);
  return i >= 0 && dialog.controls[i].enabled;
}

int32_t DialogFocusId(const Dialog& dialog) {
  return dialog.focus >= 0 ? dialog.controls[dialog.focus].source->id : DIALOG_NO_ID;
}

void DialogSendCommand(Dialog& dialog, int32_t id) {
  if (dialog.proc && !dialog.destroyed) dialog.proc(dialog, id);
  dialog.changed = 1;
}
