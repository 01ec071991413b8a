/*
 * Logs each message box to standard error and then has the installed backend answer it, falling
 * back to a fixed answer when there is none.
 */
#include "platform/messagebox.h"

#include <cstdio>

namespace {
MessageBoxBackend messageBoxBackend = nullptr;  // set once at start-up by the video backend
}

void SetMessageBoxBackend(MessageBoxBackend backend) { messageBoxBackend = backend; }

int ShowMessageBox(const char* text, const char* caption, int buttons) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  if (messageBoxBackend) return messageBoxBackend(text, caption, buttons);
  return buttons == MESSAGE_BOX_OK_CANCEL ? MESSAGE_BOX_RESULT_CANCEL : MESSAGE_BOX_RESULT_OK;
}
