#pragma once
// Cleaning a script file's text: comments removed, line ends, tabs and the
// byte 255 turned into spaces. The cleaning runs in place, and where each
// source line starts in the cleaned text is kept per line, not per character.

#include <cstdint>

// Where each source line begins in the cleaned text: starts[k] is the cleaned
// offset of line k + 1 (nondecreasing; lines inside a block comment share one).
struct ScriptLines {
  int32_t* starts;
  int32_t count;
};

// Lines the raw text holds (its line ends plus one): the room ScriptLines needs.
int32_t CountScriptLines(const unsigned char* raw, int32_t length);

// Cleans text[0..length) in place (room for length + 2 bytes; zero-terminated
// after) and fills lines; returns the cleaned length. When unclosedLine is
// given, it receives the line of a block comment that runs to the end of the
// text, or 0.
int32_t CleanScriptText(unsigned char* text, int32_t length, ScriptLines* lines,
                        int32_t* unclosedLine = nullptr);

// The 1-based source line of the cleaned character at offset.
int32_t ScriptLineAt(const ScriptLines& lines, int32_t offset);
