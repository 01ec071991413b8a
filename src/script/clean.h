#pragma once
// Cleaning a script file's text: comments removed, line ends, tabs and the
// byte 255 turned into spaces, and the source line of every character kept.

#include <cstdint>

// Cleans raw[0..length) into out (room for length + 2 bytes, zero-terminated)
// and lines (the same count of entries); returns the cleaned length. When
// unclosedLine is given, it receives the line of a block comment that runs to
// the end of the text, or 0.
int32_t CleanScriptText(const unsigned char* raw, int32_t length, char* out, int32_t* lines,
                        int32_t* unclosedLine = nullptr);
