#include "script/clean.h"

namespace {

struct Cleaner {
  const unsigned char* raw;
  int32_t length;
  int32_t at = 0;
  int32_t line = 1;
  char* out;
  int32_t* lines;
  int32_t size = 0;
  int32_t unclosedLine = 0;

  // Counts the line end that raw[i] is (a lone CR counts too).
  void CountLine(int32_t i) {
    if (raw[i] == 10 || (raw[i] == 13 && (i + 1 >= length || raw[i + 1] != 10))) ++line;
  }
  void Store(unsigned char c) {
    bool blank = c == 13 || c == 10 || c == 9 || c == 255;
    lines[size] = line;
    out[size++] = blank ? ' ' : static_cast<char>(c);
  }
  // Block comment: up to and including the next "*/", or to the end.
  void SkipBlock() {
    const int32_t opened = line;
    while (at < length && !(raw[at] == '*' && at + 1 < length && raw[at + 1] == '/')) CountLine(at++);
    if (at >= length) unclosedLine = opened;
    at = at < length ? at + 2 : length;
  }
  // Line comment: up to, not including, the next CR or LF.
  void SkipLineComment() {
    while (at < length && raw[at] != 13 && raw[at] != 10) ++at;
  }
  void Run() {
    while (at < length) {
      int32_t i = at++;
      unsigned char c = raw[i];
      if (c == '/' && at < length) {
        unsigned char d = raw[at];
        if (d == '*') { ++at; SkipBlock(); continue; }
        if (d == '/') { ++at; SkipLineComment(); continue; }
        Store('/');
        i = at++;
        c = d;
      }
      Store(c);
      CountLine(i);
    }
    // The read past the end of the file stores one more blank.
    Store(255);
    out[size] = 0;
  }
};

}  // namespace

int32_t CleanScriptText(const unsigned char* raw, int32_t length, char* out, int32_t* lines,
                        int32_t* unclosedLine) {
  Cleaner cleaner{raw, length, 0, 1, out, lines, 0, 0};
  cleaner.Run();
  if (unclosedLine) *unclosedLine = cleaner.unclosedLine;
  return cleaner.size;
}
