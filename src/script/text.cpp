/*
 * Copies names with a length limit and compares them without regard to ASCII case.
 */
#include "script/text.h"

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void CopyName(char* target, const char* source, int32_t size) {
  int32_t n = 0;
  while (n < size - 1 && source[n]) {
    target[n] = source[n];
    ++n;
  }
  target[n] = 0;
}

int EqualIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (LowerAscii(*a) != LowerAscii(*b)) return 0;
  // Equal only if both ended together: "ab" against "abc" stops at 0 and 'c'.
  return *a == *b;
}
