/*
 * These tests follow a command from its text to its handler: splitting it into name and arguments,
 * reading numbers, looking up argument rules in the command table, and dispatching. The first
 * three groups call the functions directly. The dispatch tests load a small script through the
 * fixture, run it with StartUp, then compare the reported exceptions and the command log with what
 * is expected. Reports and log accumulate, so a test that runs several scripts clears both before
 * each one.
 */
#include <cstring>
#include <string>
#include <vector>

#include "script/command.h"
#include "script/number.h"
#include "script/script.h"
#include "script/universe.h"
#include "script_fixture.h"

namespace {

// A result of 0 marks text without a complete argument list; args is then not compared, but name
// still is.
struct SplitCase {
  const char* text;
  int result;
  const char* name;
  std::vector<std::string> args;
};

TEST(SplitCommandTest, Cases) {
  const SplitCase cases[] = {
      {"Foo(a,b)", 1, "Foo", {"a", "b"}},
      {"  Foo (a)", 1, "Foo", {"a"}},
      {"Foo(a,,b)", 1, "Foo", {"a", "b"}},
      {"Foo(a b)", 1, "Foo", {"a", "b"}},
      {"Foo( a , b )", 1, "Foo", {"a", "b"}},
      {"Foo()", 1, "Foo", {}},
      {"Foo(   )", 1, "Foo", {}},
      {"Foo(a,)", 1, "Foo", {"a"}},
      {"Foo", 0, "Foo", {}},
      {"", 0, "", {}},
      {"Foo(a", 0, "Foo", {}},
      {"Foo(a ", 0, "Foo", {}},
      {"(x)", 1, "", {"x"}},
      // An argument longer than its 63-character slot is cut.
      {"Foo(aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa,b)",
       1,
       "Foo",
       {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "b"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.text);
    ScriptCommand command{};
    ASSERT_EQ(SplitCommand(c.text, &command), c.result);
    EXPECT_STREQ(command.name, c.name);
    // A failed split still delivers the name, as "Foo(a" gives 0 and "Foo", so only the argument
    // checks are skipped.
    if (!c.result) continue;
    std::vector<std::string> args(command.args, command.args + command.argCount);
    EXPECT_EQ(args, c.args);
  }
}

// The longest numeric prefix counts: "+1e2x" gives 100, "1e" drops the incomplete exponent and
// gives 1, and "0x10" stops at the x and gives 0. Text without a leading number gives 0 too, "inf"
// included.
TEST(ReadNumberTest, Cases) {
  EXPECT_EQ(ReadNumber("2.9"), 2.9f);
  EXPECT_EQ(ReadNumber("-2.9"), -2.9f);
  EXPECT_EQ(ReadNumber("+1e2x"), 100.0f);
  EXPECT_EQ(ReadNumber("1e"), 1.0f);
  EXPECT_EQ(ReadNumber(".25"), 0.25f);
  EXPECT_EQ(ReadNumber("abc"), 0.0f);
  EXPECT_EQ(ReadNumber("."), 0.0f);
  EXPECT_EQ(ReadNumber("-"), 0.0f);
  EXPECT_EQ(ReadNumber("inf"), 0.0f);
  EXPECT_EQ(ReadNumber("0x10"), 0.0f);
}

TEST(CommandTableTest, OrderRulesAndTexts) {
  const char* order[] = {"Terminate",      "Goto",         "Slide",          "SyncMidi",     "LoadP3D",
                         "KillP3D",        "ShowP3D",      "HideP3D",        "StartP3D",     "StopP3D",
                         "FeedP3D",        "LoadBSP",      "ShowBSP",        "HideBSP",      "KillBSP",
                         "LoadPKF",        "StartPKF",     "StopPKF",        "FeedPKF",      "SpeedPKF",
                         "KillPKF",        "LoadBon",      "KillBon",        "LoadAnm",      "KillAnm",
                         "StartAnm",       "StopAnm",      "FeedAnm",        "LoadMidi",     "LoadIns",
                         "KillIns",        "StartMidi",    "StopMidi",       "KillMidi",     "SetCam",
                         "SetFOV",         "FxInit",       "FxOn",           "FxOff",        "FxKill",
                         "CreateUniverse", "KillUniverse", "SelectUniverse", "CopyUniverse", "SetBSPLight"};
  // Encodes the rule for the name at the same index: -1 accepts any count, n >= 0 means exactly n,
  // and anything lower means at least -n - 1. So -2 asks for one argument or more, and the -3 of
  // CopyUniverse for two or more.
  const int exact[] = {-1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 2, 1, 0, 0,  0,  1,  2,  0,  1,  1,  1,  2, 1,
                       2,  1, 2, 1, 2, 1, 1, 0, 0, 0, 0, 1, 1, -2, -2, -2, -2, -2, -2, -2, -3, 1};
  const CommandDef* table = CommandTable();
  // Both arrays are indexed up to COMMAND_COUNT, so a new command needs an item in each, at its
  // position in the table.
  for (int i = 0; i < COMMAND_COUNT; ++i) {
    SCOPED_TRACE(order[i]);
    EXPECT_STREQ(table[i].name, order[i]);
    if (exact[i] == -1) {
      EXPECT_EQ(table[i].rule, ARGS_ANY);
      EXPECT_EQ(table[i].wrongCountText, nullptr);
      // Leaves before the text comparison below, because building a std::string from the null
      // wrongCountText would be undefined behaviour.
      continue;
    }
    EXPECT_EQ(std::string(table[i].wrongCountText),
              "Wrong number of arguments in '" + std::string(order[i]) + "'");
    if (exact[i] >= 0) {
      EXPECT_EQ(table[i].rule, ARGS_EXACTLY);
      EXPECT_EQ(table[i].argCount, exact[i]);
    } else {
      EXPECT_EQ(table[i].rule, ARGS_AT_LEAST);
      EXPECT_EQ(table[i].argCount, -exact[i] - 1);
    }
  }
}

class DispatchTest : public ScriptTest {};

float seenNumbers[2];
// Logs like the plain handler, so its cases can share the log comparison, and keeps the numbers
// for checking after the loop.
void RecordNumbers(const CommandArguments& args) {
  seenNumbers[0] = args.number[0];
  seenNumbers[1] = args.number[1];
  LogCommand(args);
}

struct DispatchCase {
  const char* script;
  const char* exception;  // null: none
  std::vector<std::string> log;
};

TEST_F(DispatchTest, ArgumentRulesAndUnknownNames) {
  ASSERT_EQ(RegisterCommandHandler("StartP3D", RecordNumbers), 1);
  ASSERT_EQ(RegisterCommandHandler("FxOn", LogCommand), 1);
  const DispatchCase cases[] = {
      {"[top] Goto()", "Wrong number of arguments in 'Goto'", {}},
      {"[top] Goto(top,top)", "Wrong number of arguments in 'Goto'", {}},
      {"[top] goto(top)", "Unknown command 'goto'!", {}},
      {"StartP3D(a)", "Wrong number of arguments in 'StartP3D'", {}},
      {"StartP3D(ship.p3d 2.9)", nullptr, {"StartP3D(ship.p3d,2.9)"}},
      {"FxOn(fade,white,0)", nullptr, {"FxOn(fade,white,0)"}},
      {"FxOn()", "Wrong number of arguments in 'FxOn'", {}},
      {"CopyUniverse(a)", "Wrong number of arguments in 'CopyUniverse'", {}},
  };
  for (const DispatchCase& c : cases) {
    SCOPED_TRACE(c.script);
    reports.clear();
    CommandLog().clear();
    ASSERT_EQ(Load(c.script), 1);
    StartUp();
    std::vector<std::string> expected;
    if (c.exception) expected.push_back(c.exception);
    EXPECT_EQ(Exceptions(), expected);
    // A rejected command is stepped over like any other, so start-up ends with the index at the
    // table's size.
    EXPECT_EQ(scriptState.currentEntry, scriptState.entries.size());  // nothing jumped
    EXPECT_EQ(CommandLog(), c.log);
  }
  // Numbers share their index with the arguments: "ship.p3d" at 0 reads as 0, "2.9" at 1 as 2.9.
  // Only one StartP3D case passes the count rule, so these values come from it.
  EXPECT_EQ(seenNumbers[0], 0.0f);  // the name is not a number argument
  EXPECT_EQ(seenNumbers[1], 2.9f);
}

TEST_F(DispatchTest, ExtraArgumentsOfUniverseCommandsAreIgnored) {
  ASSERT_EQ(Load("CreateUniverse(u1,x,y) SelectUniverse(u1 global)"), 1);
  StartUp();
  EXPECT_TRUE(Exceptions().empty());
  // FindUniverse returns an index, or -1 for an unknown name; which index u1 gets is left open.
  EXPECT_GE(FindUniverse("u1"), 0);
  EXPECT_EQ(FindUniverse("x"), -1);
  EXPECT_EQ(scriptState.selectedUniverse, FindUniverse("u1"));
}

TEST_F(DispatchTest, CommandWithoutHandlerIsReported) {
  // LoadMidi is in the table and has its one argument, so the absent handler is all that is left
  // to report.
  ASSERT_EQ(Load("LoadMidi(song.mid)"), 1);
  StartUp();
  EXPECT_EQ(Exceptions(), std::vector<std::string>{"Command 'LoadMidi' is not available in this build!"});
}

// Registration returns 0 both for a command the script code runs itself and for a name that is not
// in the table.
TEST_F(DispatchTest, OwnCommandsCannotBeReplaced) {
  EXPECT_EQ(RegisterCommandHandler("Goto", LogCommand), 0);
  EXPECT_EQ(RegisterCommandHandler("NoSuch", LogCommand), 0);
  EXPECT_EQ(RegisterCommandHandler("LoadMidi", LogCommand), 1);
}

}  // namespace
