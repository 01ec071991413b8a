#pragma once
// Names and texts read from files are printed escaped: a byte that does not
// print (a control byte, a byte above 126) is written as \xHH, so a message
// shows what the file holds and no byte of it can move the terminal's cursor
// or change its colours.

#include <cstddef>

// Writes text escaped into out (size bytes, always zero-terminated; the text is
// cut where it does not fit). keepLineEnds leaves '\n' as it is, for reports
// whose own frame spans lines.
void EscapeUnprintable(const char* text, char* out, size_t size, bool keepLineEnds = false);

// One escaped text for a printf argument: Escaped(name).text lives until the
// end of the statement.
struct Escaped {
  explicit Escaped(const char* raw) { EscapeUnprintable(raw ? raw : "", text, sizeof text); }
  char text[1024];
};
