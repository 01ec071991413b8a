/*
 * Copies text into a bounded buffer, turning unprintable bytes into hexadecimal escapes.
 */
#include "core/escape.h"

#include <cstdio>

void EscapeUnprintable(const char* text, char* out, size_t size, bool keepLineEnds) {
  if (size == 0) return;
  size_t n = 0;
  // A step starts only where a four-character escape and the closing zero fit: with size 1024 the
  // last start is n = 1018.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p && n + 5 < size; ++p) {
    if ((*p >= 32 && *p < 127) || (keepLineEnds && *p == '\n'))
      out[n++] = static_cast<char>(*p);
    else
      n += static_cast<size_t>(std::snprintf(out + n, size - n, "\\x%02X", *p));
  }
  out[n] = 0;
}
