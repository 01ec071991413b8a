/*
 * Finds by hand how far a decimal number reaches at the start of a text and converts just that
 * part with strtof. The returned length lets the loader tell time stamps from commands, while
 * ReadNumber drops it.
 */
#include "script/number.h"

#include <cstdlib>
#include <cstring>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int32_t CountDigits(const char* text) {
  int32_t n = 0;
  while (IsDigit(text[n])) ++n;
  return n;
}

}  // namespace

int32_t ParseDecimalPrefix(const char* text, float* value) {
  int32_t p = 0;
  if (text[p] == '+' || text[p] == '-') ++p;
  int32_t digits = CountDigits(text + p);
  p += digits;
  if (text[p] == '.') {
    int32_t fraction = CountDigits(text + p + 1);
    // A point counts only with a digit on either side: "5." and ".5" have length 2, "." has 0.
    if (digits + fraction > 0) p += 1 + fraction;
    digits += fraction;
  }
  if (digits == 0) {
    *value = 0.0f;
    return 0;
  }
  if (text[p] == 'e' || text[p] == 'E') {
    int32_t q = p + 1;
    if (text[q] == '+' || text[q] == '-') ++q;
    int32_t exponent = CountDigits(text + q);
    // In "1.5e3x" the length becomes 5 and the value 1500; "2e" keeps length 1.
    if (exponent > 0) p = q + exponent;
  }
  // Only decimal text reaches strtof, so "inf", "nan" and hex forms never count.
  char copy[128];
  int32_t n = p < 127 ? p : 127;
  std::memcpy(copy, text, n);
  copy[n] = 0;
  *value = std::strtof(copy, nullptr);
  return p;
}

float ReadNumber(const char* text) {
  float value = 0.0f;
  ParseDecimalPrefix(text, &value);
  return value;
}
