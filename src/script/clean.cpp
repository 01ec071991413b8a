#include "script/clean.h"

#include <algorithm>

namespace {

// raw[i] ends a line: a line feed, or a carriage return not followed by one.
bool EndsLine(const unsigned char* raw, int32_t length, int32_t i) {
  return raw[i] == 10 || (raw[i] == 13 && (i + 1 >= length || raw[i + 1] != 10));
}

// Every write lands at or before the character just read (a character gives
// at most one), so the text is cleaned where it lies.
struct Cleaner {
  unsigned char* text;
  int32_t length;
  ScriptLines* lines;
  int32_t at = 0;
  int32_t size = 0;
  int32_t unclosedLine = 0;

  int32_t Line() const { return lines->count; }
  void NewLine() { lines->starts[lines->count++] = size; }
  void Store(unsigned char c) {
    bool blank = c == 13 || c == 10 || c == 9 || c == 255;
    text[size++] = blank ? ' ' : c;
  }
  // Block comment: up to and including the next "*/", or to the end.
  void SkipBlock() {
    const int32_t opened = Line();
    while (at < length && !(text[at] == '*' && at + 1 < length && text[at + 1] == '/')) {
      if (EndsLine(text, length, at)) NewLine();
      ++at;
    }
    if (at >= length) unclosedLine = opened;
    at = at < length ? at + 2 : length;
  }
  // Line comment: up to, not including, the next CR or LF.
  void SkipLineComment() {
    while (at < length && text[at] != 13 && text[at] != 10) ++at;
  }
  void Run() {
    NewLine();  // line 1 starts at 0
    while (at < length) {
      int32_t i = at++;
      unsigned char c = text[i];
      if (c == '/' && at < length) {
        unsigned char d = text[at];
        if (d == '*') {
          ++at;
          SkipBlock();
          continue;
        }
        if (d == '/') {
          ++at;
          SkipLineComment();
          continue;
        }
        Store('/');
        i = at++;
        c = d;
      }
      const bool ends = EndsLine(text, length, i);  // before the store may overwrite text[i]
      Store(c);
      if (ends) NewLine();
    }
    // The read past the end of the file stores one more blank.
    Store(255);
    text[size] = 0;
  }
};

}  // namespace

int32_t CountScriptLines(const unsigned char* raw, int32_t length) {
  int32_t count = 1;
  for (int32_t i = 0; i < length; ++i) count += EndsLine(raw, length, i);
  return count;
}

int32_t CleanScriptText(unsigned char* text, int32_t length, ScriptLines* lines, int32_t* unclosedLine) {
  lines->count = 0;
  Cleaner cleaner{text, length, lines};
  cleaner.Run();
  if (unclosedLine) *unclosedLine = cleaner.unclosedLine;
  return cleaner.size;
}

int32_t ScriptLineAt(const ScriptLines& lines, int32_t offset) {
  const int32_t* begin = lines.starts;
  const int32_t line = static_cast<int32_t>(std::upper_bound(begin, begin + lines.count, offset) - begin);
  return line > 0 ? line : 1;
}
