#pragma once
// Message boxes of the show: a text, a caption and OK or OK/Cancel. Every box
// is also written to standard error, so a terminal user sees it. Without a
// display a box cannot be answered: OK boxes answer OK, OK/Cancel boxes answer
// Cancel (a retry prompt must never loop unattended).

enum MessageBoxButtons { MESSAGE_BOX_OK = 0, MESSAGE_BOX_OK_CANCEL = 1 };
enum MessageBoxResult { MESSAGE_BOX_RESULT_OK = 1, MESSAGE_BOX_RESULT_CANCEL = 2 };

// A backend that can show real boxes installs itself here (the window
// platform does, window_platform.h); null means none.
using MessageBoxBackend = int (*)(const char* text, const char* caption, int buttons);
void SetMessageBoxBackend(MessageBoxBackend backend);

int ShowMessageBox(const char* text, const char* caption, int buttons);
