/*
 * These tests load scripts from files and compare the entry and label tables left in the global
 * scriptState with expected text. Entries() and Labels() turn those tables into strings, so a
 * mismatch can be read directly, and parse errors are checked through Exceptions(). Load writes
 * its text as test.scr and loads it, replacing the previous tables. The last tests go beyond
 * parsing: random scripts are also started and stepped, and the heap is nearly filled or given a
 * script of megabytes.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/stackheap.h"
#include "script/script.h"
#include "script/script_state.h"
#include "script/universe.h"
#include "script_fixture.h"

namespace {

// The loaded tables as text: time stamps "@value", commands their text, labels "[name]=index".
std::vector<std::string> Entries() {
  std::vector<std::string> out;
  for (int32_t i = 0; i < scriptState.entries.size(); ++i) {
    const ScriptEntry& e = scriptState.entries[i];
    // Only a nonzero value identifies a time stamp here. The token 0 therefore takes the other
    // branch and shows up as an empty string.
    if (e.value != 0.0f) {
      char text[32];
      std::snprintf(text, sizeof text, "@%g", e.value);
      out.push_back(text);
    } else {
      out.push_back(e.text);
    }
  }
  return out;
}

// A label stores the number of entries that precede it, which is the index of the entry that
// follows. At the end of a script it equals the size of the entry table.
std::vector<std::string> Labels() {
  std::vector<std::string> out;
  for (int32_t i = 0; i < scriptState.labels.size(); ++i)
    out.push_back("[" + std::string(scriptState.labels[i].name) +
                  "]=" + std::to_string(scriptState.labels[i].entryIndex));
  return out;
}

struct ParseCase {
  const char* name;
  const char* text;
  std::vector<std::string> entries;
  std::vector<std::string> labels;
};

// Line ends and tabs turn into one space each, hence the two spaces in "Foo(a,  b)". A token that
// does not start as a number runs to the next ')', taking later numbers with it. The byte 255
// literal is split in two because B is a hex digit and would otherwise become part of the \xff
// escape.
const ParseCase PARSE_CASES[] = {
    {"one line, four entries", "1.5 Foo(a) 2 Bar(b)", {"@1.5", "Foo(a)", "@2", "Bar(b)"}, {}},
    {"spaces inside the parentheses stay", "Foo( a ,  b )", {"Foo( a ,  b )"}, {}},
    {"number followed by letters is a time stamp", "2.5abc Foo(x)", {"@2.5", "Foo(x)"}, {}},
    {"the token 0 is a command entry without text", "0 Foo(x)", {"", "Foo(x)"}, {}},
    {"two labels share an entry index", "A() [one] [two] B()", {"A()", "B()"}, {"[one]=1", "[two]=1"}},
    {"a lone slash stays", "Foo(a/b)", {"Foo(a/b)"}, {}},
    {"block comment with slashes and line ends", "A() /* x // y\n z */ B()", {"A()", "B()"}, {}},
    {"line comment ends at a line feed", "A() // B()\nC()", {"A()", "C()"}, {}},
    {"line comment ends at a carriage return", "A() // B()\rC()", {"A()", "C()"}, {}},
    {"line comment on the last line", "A() // B()", {"A()"}, {}},
    {"unclosed block comment ends at the end", "A() /* B()", {"A()"}, {}},
    {"an entry may span lines, tabs are spaces", "Foo(a,\n\tb)\r\n3", {"Foo(a,  b)", "@3"}, {}},
    {"command without ')' at the end of the file", "A() Foo(a", {"A()", "Foo(a "}, {}},
    {"a word without parentheses runs to the next ')'", "hello 1 A()", {"hello 1 A()"}, {}},
    {"negative and exponent time stamps", "-1 1e1 .5", {"@-1", "@10", "@0.5"}, {}},
    {"inf and nan are not numbers", "Info() nan()", {"Info()", "nan()"}, {}},
    {"byte 255 is a space",
     "A()\xff"
     "B()",
     {"A()", "B()"},
     {}},
};

class LoaderTest : public ScriptTest {};

TEST_F(LoaderTest, ParsingCases) {
  for (const ParseCase& c : PARSE_CASES) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Load(c.text), 1);
    EXPECT_EQ(Entries(), c.entries);
    EXPECT_EQ(Labels(), c.labels);
    EXPECT_TRUE(Exceptions().empty());
  }
}

// A missing top-level file shows only in the return value. A missing include is the reverse: the
// load still returns 1, but an exception is reported and the script counts as terminated.
TEST_F(LoaderTest, MissingTopLevelFileReturnsZero) {
  EXPECT_EQ(LoadScript("absent.scr"), 0);
  EXPECT_TRUE(reports.empty());
}

TEST_F(LoaderTest, IncludesInsertInPlaceAndNest) {
  WriteFile("inner.scr", "[in] I1() Include(deep.scr) I2()");
  WriteFile("deep.scr", "D()\n[deep]");
  ASSERT_EQ(Load("A() Include( inner.scr ) [after] B()"), 1);
  // Include leaves no entry of its own: A() is 0, I1() 1, D() 2, I2() 3 and B() 4. The label
  // [deep] ends its file after D(), so it gets 3 and points at I2() in the including file.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"A()", "I1()", "D()", "I2()", "B()"}));
  EXPECT_EQ(Labels(), (std::vector<std::string>{"[in]=1", "[deep]=3", "[after]=4"}));
  EXPECT_TRUE(Exceptions().empty());
}

TEST_F(LoaderTest, MissingIncludeReportsAndParsingGoesOn) {
  ASSERT_EQ(Load("A() Include(nothere.scr) B()"), 1);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"A()", "B()"}));
  EXPECT_EQ(Exceptions(),
            (std::vector<std::string>{"PARSE_ERROR: Script-Macro 'nothere.scr' not found (GetEntries)!"}));
  EXPECT_TRUE(ScriptTerminated());
}

TEST_F(LoaderTest, SelfIncludeStopsAtTheNestingLimit) {
  ASSERT_EQ(Load("A() Include(test.scr)"), 1);
  std::vector<std::string> e = Exceptions();
  // Must be an ASSERT, since e[0] is read next. Only the first message is compared.
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e[0], "PARSE_ERROR: Script-Macro 'test.scr' nested too deeply (GetEntries)!");
  // One A() comes from the top-level file and one from each permitted level of nesting.
  EXPECT_EQ(scriptState.entries.size(), SCRIPT_MAX_INCLUDE_DEPTH + 1);
}

// An empty entries list means the table is not compared, not that it must be empty.
struct ErrorCase {
  const char* name;
  std::string text;
  const char* message;
  std::vector<std::string> entries;
};

TEST_F(LoaderTest, ErrorCases) {
  std::string thousandAndOne, hundredAndOneLabels;
  for (int i = 0; i < 1001; ++i) thousandAndOne += "A() ";
  for (int i = 0; i < 101; ++i) hundredAndOneLabels += "[l" + std::to_string(i) + "] ";
  const ErrorCase cases[] = {
      {"label not closed stops parsing", "A() [bad B()", "Syntax error in label!", {"A()"}},
      {"label name longer than 63", "[" + std::string(64, 'x') + "] A()", "Syntax error in label!", {}},
      {"command longer than 126",
       "A() " + std::string(127, 'c') + ") B()",
       "Command not closed (GetEntries)!",
       {"A()"}},
      {"1001 entries", thousandAndOne, "Too many entries!", {}},
      {"101 labels", hundredAndOneLabels, "Too many labels!", {}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    reports.clear();
    // Syntax errors and full tables do not change the return value; they appear only as
    // exceptions.
    ASSERT_EQ(Load(c.text), 1);
    EXPECT_EQ(Exceptions(), std::vector<std::string>{c.message});
    if (!c.entries.empty()) {
      EXPECT_EQ(Entries(), c.entries);
    }
  }
  // Looks at the tables left by the last case, so the 101 labels must stay at the end of the list.
  EXPECT_EQ(scriptState.labels.size(), SCRIPT_MAX_LABELS);
}

TEST_F(LoaderTest, CommandOf126CharactersFits) {
  // The limit counts what stands before the ')': 2 + 124 = 126 characters here, 127 with the
  // parenthesis. The failing case above has 127 before it.
  std::string text = "F(" + std::string(124, 'c') + ")";
  ASSERT_EQ(Load(text), 1);
  EXPECT_EQ(Entries(), std::vector<std::string>{text});
  EXPECT_TRUE(Exceptions().empty());
}

TEST_F(LoaderTest, TopLevelLoadResetsTheTimeline) {
  ASSERT_EQ(Load("A() 1 B()"), 1);
  SetScriptTime(5.0f);
  // Time, index and terminate flag are all moved off zero first, so the zeros after the second
  // load can only come from the reset.
  scriptState.currentEntry = 2;
  scriptState.terminate = 1;
  ASSERT_EQ(Load("C()"), 1);
  EXPECT_EQ(scriptState.entries.size(), 1);
  EXPECT_EQ(scriptState.currentEntry, 0);
  EXPECT_EQ(ScriptTime(), 0.0f);
  EXPECT_FALSE(ScriptTerminated());
}

}  // namespace

namespace {

// Scripts made of random pieces of the syntax load and run without reading or
// writing outside their tables (the sanitizer builds catch what a crash does not).
TEST_F(LoaderTest, RandomScriptsLoadAndRunCleanly) {
  // The last piece is never written as it stands: its index selects longWord, whose 70 characters
  // exceed the 63 allowed for a label name or an argument. It has to remain last.
  const char* pieces[] = {"(",      ")",     "[",        "]",         "/*",         "*/",
                          "//",     "/",     " ",        "\n",        "\r",         "\t",
                          ",",      "\xff",  "1.5",      "-2",        "0",          "e7",
                          "Goto",   "Slide", "SyncMidi", "Terminate", "Include",    "CreateUniverse",
                          "SetFOV", "x",     "loop",     "test.scr",  "(long word)"};
  const std::string longWord(70, 'w');
  uint32_t seed = 12345;
  // The fixed seed gives the same scripts on each run. The upper 16 bits are used because the low
  // bits of such a generator repeat after short periods.
  auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 200; ++round) {
    std::string text;
    int length = static_cast<int>(next() % 120);
    for (int i = 0; i < length; ++i) {
      uint32_t k = next() % (sizeof pieces / sizeof pieces[0]);
      text += k == sizeof pieces / sizeof pieces[0] - 1 ? longWord : pieces[k];
    }
    SCOPED_TRACE(text);
    reports.clear();
    Restart();
    ASSERT_EQ(Load(text), 1);
    ASSERT_LE(scriptState.entries.size(), SCRIPT_MAX_ENTRIES);
    // Equality is allowed, since a label may stand after the last entry.
    for (int32_t i = 0; i < scriptState.labels.size(); ++i)
      ASSERT_LE(scriptState.labels[i].entryIndex, scriptState.entries.size());
    // Strictly less, to leave room for the terminating zero.
    for (int32_t i = 0; i < scriptState.entries.size(); ++i)
      ASSERT_LT(std::strlen(scriptState.entries[i].text), static_cast<size_t>(SCRIPT_TEXT_SIZE));
    // Nothing between the two capture calls may return early: googletest permits one stderr
    // capture at a time, and the next round starts another.
    testing::internal::CaptureStderr();
    StartUp();
    // The bound ends scripts that would never terminate by themselves.
    for (int step = 0; step < 20 && !ScriptTerminated(); ++step) Step();
    testing::internal::GetCapturedStderr();
  }
}

}  // namespace

namespace {

// The loader takes the script's size + 2 bytes and one int32 per line: a heap
// with a little more than that left loads it, one with less does not.
TEST_F(LoaderTest, NoMemoryForTheText) {
  const std::string script = std::string(4000, ' ') + "CreateUniverse(a)";  // 4017 bytes, one line
  WriteFile("test.scr", script);
  // 4017 + 2 + 4 = 4023 bytes, the 4 being the int32 for the single line. The cases thus leave
  // 4279 and 3923 bytes.
  const int32_t needed = static_cast<int32_t>(script.size()) + 2 + 4;
  struct Case {
    int32_t room;
    bool loads;
  } cases[] = {{needed + 256, true}, {needed - 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    StackHeapReset();
    ASSERT_EQ(StackHeapInit(STACK_HEAP_SIZE, true), 1);
    // Takes all that is free except c.room bytes. The heap is set up anew for each case, so the
    // sum starts from the same fill.
    void* filler = pmalloc(stackHeap.heapSize - stackHeap.maxFill - c.room);
    ASSERT_NE(filler, nullptr);
    reports.clear();
    EXPECT_EQ(LoadScript("test.scr"), c.loads ? 1 : 0);
    // A load that runs out of memory leaves no entries behind.
    EXPECT_EQ(scriptState.entries.size(), c.loads ? 1 : 0);
    EXPECT_EQ(Exceptions(),
              c.loads ? std::vector<std::string>{} : std::vector<std::string>{"Out of mem (LoadScript)!"});
    pfree(filler);
  }
}

// A script of megabytes (long comments, say) is not refused for want of memory.
TEST_F(LoaderTest, AScriptOfMegabytesLoads) {
  std::string script = "1 CreateUniverse(a)\n/*";
  // 7 << 19 is 3,670,016 bytes.
  script += std::string(7 << 19, 'x');  // 3.5 MB: six bytes a byte would not fit the heap
  script += "\n*/\n2\nFoo(b)";
  WriteFile("test.scr", script);
  EXPECT_EQ(LoadScript("test.scr"), 1);
  EXPECT_TRUE(Exceptions().empty());
  ASSERT_EQ(scriptState.entries.size(), 4);
  EXPECT_EQ(scriptState.entries[3].location.line, 5);  // the lines inside the comment are counted
}

}  // namespace
