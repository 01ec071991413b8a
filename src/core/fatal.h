#pragma once
// The common end of every error path. The shell installs the real handler at
// start-up (release the display, show the text in an "Error" box, destroy the
// output window); until then, and in tests, the text goes to standard error.
// FatalExit returns to its caller, which returns at once; the show then ends
// through the quit message.

#include <cstdarg>

using FatalExitHandler = void (*)(const char* message);

// Installs the handler and returns the previous one; null restores the default.
FatalExitHandler SetFatalExitHandler(FatalExitHandler handler);

// message may be null: end the show without a message box.
void FatalExit(const char* message);

// Formats a report of at most 255 characters and hands it to FatalExit.
void FatalExitf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void FatalExitv(const char* format, va_list args);
