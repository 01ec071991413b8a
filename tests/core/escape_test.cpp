#include "core/escape.h"

#include <gtest/gtest.h>

#include <string>

#include "core/fatal.h"

namespace {

TEST(EscapeTest, UnprintableBytesBecomeHexEscapes) {
  const struct {
    const char* raw;
    bool keepLineEnds;
    const char* shown;
  } cases[] = {
      {"plain name.p3d", false, "plain name.p3d"},
      {"a\x1b[2Jb", false, "a\\x1B[2Jb"},
      {"tab\there\x7f", false, "tab\\x09here\\x7F"},
      {"\xc3\xbc", false, "\\xC3\\xBC"},  // bytes above 126 too: the file's bytes, not a guess at UTF-8
      {"two\nlines\r", false, "two\\x0Alines\\x0D"},
      {"two\nlines\r", true, "two\nlines\\x0D"},
  };
  for (const auto& c : cases) {
    char out[64];
    EscapeUnprintable(c.raw, out, sizeof out, c.keepLineEnds);
    EXPECT_STREQ(out, c.shown) << c.raw;
  }
  EXPECT_STREQ(Escaped("\x01").text, "\\x01");
}

TEST(EscapeTest, CutsWhereTheBufferEndsNeverInsideAnEscape) {
  char out[8];
  EscapeUnprintable("ab\x1b\x1b\x1b", out, sizeof out);
  EXPECT_STREQ(out, "ab\\x1B");  // the next escape would not fit whole
  EscapeUnprintable("abcdefghij", out, sizeof out);
  EXPECT_STREQ(out, "abc");
}

std::string lastReport;
void KeepReport(const char* message) { lastReport = message ? message : "(null)"; }

// Every report reaches its handler with names from files escaped and its own
// line breaks kept.
TEST(EscapeTest, FatalReportsAreEscaped) {
  FatalExitHandler previous = SetFatalExitHandler(KeepReport);
  FatalExitf("EXCEPTION:\n  [%s]  sorry...", "texture 'a\x1b]0;title\x07'");
  EXPECT_EQ(lastReport, "EXCEPTION:\n  [texture 'a\\x1B]0;title\\x07']  sorry...");
  FatalExit(nullptr);
  EXPECT_EQ(lastReport, "(null)");
  SetFatalExitHandler(previous);
}

}  // namespace
