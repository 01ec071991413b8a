#pragma once
// The error report of the 3D engine and the world maps:
// "EXCEPTION:\n  [message]  sorry..." through FatalExit. Like FatalExit it
// returns; the caller returns at once and the show ends through the quit message.

#include <cstdarg>

void EngineException(const char* message);
// The message formatted first (at most 255 characters in all, as every report).
void EngineExceptionf(const char* format, ...) __attribute__((format(printf, 1, 2)));
