#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "core/stackheap.h"
#include "script/command.h"
#include "script/script.h"
#include "script/timeline.h"
#include "script/universe.h"
#include "script_fixture.h"

namespace {

// "Name@time" of every command the two stand-in commands ran.
std::vector<std::string> timedLog;

// A command without arguments is logged with empty brackets. Times are rounded to two places, so
// 1.01997 appears as 1.02.
void LogWithTime(const CommandArguments& args) {
  char text[96];
  std::snprintf(text, sizeof text, "%s(%s)@%.2f", scriptState.command.name, args.count ? args.text[0] : "",
                ScriptTime());
  timedLog.push_back(text);
}

std::deque<int32_t> markers;
// An empty queue gives 0, the same value as a queued 0, so 0 has to mean that no marker arrived.
int32_t PopTestMarker() {
  if (markers.empty()) return 0;
  int32_t m = markers.front();
  markers.pop_front();
  return m;
}

class TimelineTest : public ScriptTest {
 protected:
  void SetUp() override {
    // The base set-up resets the script hooks, so the handlers and the marker source can only be
    // installed after it.
    ScriptTest::SetUp();
    timedLog.clear();
    markers.clear();
    RegisterCommandHandler("LoadMidi", LogWithTime);  // stands for A
    RegisterCommandHandler("LoadIns", LogWithTime);   // stands for B
    SetSyncMarkerSource(PopTestMarker);
  }
};

TEST_F(TimelineTest, RelativeTimeStampsAndGotoLoop) {
  ASSERT_EQ(Load("[top] 1 LoadMidi(A) 1 LoadIns(B) Goto(top)"), 1);
  StartUp();
  EXPECT_TRUE(timedLog.empty());
  // After 50 steps the clock is at 0.99998, just short of 1; step 51 takes it to 1.01997 and step
  // 52 runs A. Later cues count from the previous due time, not from the late run, so the 0.02 s
  // delay does not grow with each loop.
  RunUntil(4.1f);
  // Each runs in the first step whose previous clock value reached its time.
  EXPECT_EQ(timedLog, (std::vector<std::string>{"LoadMidi(A)@1.02", "LoadIns(B)@2.02", "LoadMidi(A)@3.02",
                                                "LoadIns(B)@4.02"}));
  EXPECT_TRUE(Exceptions().empty());
}

// Hours into a show (past the music clock's wrap at 2048 s, and far on, where
// a float holds the script clock to 4 ms) a cue every second still comes every
// second, within a step.
TEST_F(TimelineTest, CuesKeepTheirTimesHoursIntoTheShow) {
  ASSERT_EQ(Load("[top] 1 LoadMidi(A) Goto(top)"), 1);
  StartUp();
  for (float start : {2046.5f, 36000.0f}) {
    // Step computes the clock from baseTime and stepPosition, so these move together with it;
    // setting the clock alone would be undone by the next step.
    baseTime = start;
    stepPosition = 0;
    SetScriptTime(start);
    scriptState.nextCommandTime = start + 1.0f;  // the first cue, a second from now
    timedLog.clear();
    // The extra 0.05 s leaves room for the step in which the fifth cue runs, while the sixth is
    // still almost a second away.
    RunUntil(start + 5.05f);
    ASSERT_EQ(timedLog.size(), 5u) << start << " " << ::testing::PrintToString(timedLog);
    for (size_t i = 0; i < timedLog.size(); ++i) {
      const double at = std::atof(timedLog[i].c_str() + timedLog[i].find('@') + 1);
      // Allows one step of 0.02 s and a little for rounding.
      EXPECT_NEAR(at, start + 1.0 + static_cast<double>(i), 0.025) << start << " " << timedLog[i];
    }
  }
}

TEST_F(TimelineTest, StartUpRunsEverythingBeforeTheFirstTimeStamp) {
  ASSERT_EQ(Load("LoadMidi(A) LoadIns(B) 2 LoadMidi(C)"), 1);
  StartUp();
  EXPECT_EQ(timedLog, (std::vector<std::string>{"LoadMidi(A)@0.00", "LoadIns(B)@0.00"}));
  EXPECT_EQ(scriptState.nextCommandTime, 2.0f);
}

TEST_F(TimelineTest, TwoTimeStampsInARowTakeTwoSteps) {
  ASSERT_EQ(Load("0.5 0.5 LoadMidi(A)"), 1);
  StartUp();
  // Both stamps, due at 0.5 and 1.0, are now long past. Still, the first step only takes in the
  // second stamp and waits again, and A follows in the next one.
  SetScriptTime(5.0f);
  baseTime = 5.0f;
  Step();
  EXPECT_TRUE(timedLog.empty());
  Step();
  EXPECT_EQ(timedLog.size(), 1u);
}

TEST_F(TimelineTest, TheEndOfTheTableWaitsForever) {
  ASSERT_EQ(Load("LoadMidi(A)"), 1);
  StartUp();
  // RunTo answers 1, meaning wait, at the end of the table; loops that call it until it waits
  // therefore finish.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(RunTo(), 1);
  EXPECT_FALSE(ScriptTerminated());
  EXPECT_EQ(timedLog.size(), 1u);
}

TEST_F(TimelineTest, SyncMarkersJumpOrAreConsumedAndIgnored) {
  // Marker 0 is registered too: neither the 0 from the queue nor an empty queue may sync.
  ASSERT_EQ(Load("SyncMidi(7, jump) SyncMidi(0, jump) 100 LoadMidi(late) [jump] LoadIns(B)"), 1);
  StartUp();
  Step();
  markers = {3, 0};  // not registered; 0 never syncs
  Step();
  Step();
  EXPECT_TRUE(markers.empty());
  EXPECT_TRUE(timedLog.empty());
  markers = {7};
  // Marker 7 abandons the 100 second wait and goes to the label, so the late command does not run.
  // Three steps have been completed, which puts the clock at 0.06.
  Step();
  EXPECT_EQ(timedLog, std::vector<std::string>{"LoadIns(B)@0.06"});
  EXPECT_FLOAT_EQ(scriptState.nextCommandTime, 3 * 20971 / 1048576.0f);  // "now" at the jump
  EXPECT_TRUE(Exceptions().empty());
}

TEST_F(TimelineTest, SyncMidiReplacesAndTruncates) {
  // 7.9 is cut to 7 and so replaces the label of the first entry. Cutting goes toward zero: -2.9
  // becomes -2, not -3.
  ASSERT_EQ(Load("[a] [b] SyncMidi(7, a) SyncMidi(7.9, b) SyncMidi(-2.9, a)"), 1);
  StartUp();
  ASSERT_EQ(scriptState.syncs.size(), 2);
  EXPECT_EQ(scriptState.syncs[0].marker, 7);
  EXPECT_STREQ(scriptState.syncs[0].label, "b");
  EXPECT_EQ(scriptState.syncs[1].marker, -2);
}

TEST_F(TimelineTest, TwentiethSyncMarkerIsTooMany) {
  std::string text;
  // Twenty different markers, so none replaces another: nineteen fit and the last is refused. The
  // label x exists nowhere, yet registering it raises no error.
  for (int i = 1; i <= 20; ++i) text += "SyncMidi(" + std::to_string(i) + ", x) ";
  ASSERT_EQ(Load(text), 1);
  StartUp();
  EXPECT_EQ(Exceptions(), std::vector<std::string>{"Too many sync in SyncMidi!"});
  EXPECT_EQ(scriptState.currentEntry, 20);
}

TEST_F(TimelineTest, SlideShortensTheStartUpWait) {
  ASSERT_EQ(Load("Slide(x) 5 LoadMidi(A) [x] 1 LoadIns(B)"), 1);
  StartUp();
  // The slide moves the clock straight to the first time stamp, and StartUp takes that 5.0 as its
  // base time.
  EXPECT_EQ(ScriptTime(), 5.0f);
  Step();  // A, then the time stamp at the label ends the slide
  EXPECT_EQ(timedLog, std::vector<std::string>{"LoadMidi(A)@5.00"});
  EXPECT_EQ(scriptState.slideTarget, 0);
  EXPECT_FLOAT_EQ(ScriptTime(), 5.0f + 20971 / 1048576.0f);
}

struct FailureCase {
  const char* script;
  const char* message;
};

TEST_F(TimelineTest, FailuresEndTheShow) {
  // Faulty syntax still loads and is reported only when RunTo reaches it. Slide gives the same
  // message for a label before it and for one directly after it.
  const FailureCase cases[] = {
      {"Goto(missing)", "Goto: Label 'missing' not found!"},
      {"Slide(nowhere)", "Slide: Label 'nowhere' not found!"},
      {"[x] Slide(x)", "Slide: [x] located before Jump(x)!"},
      {"Slide(x) [x]", "Slide: [x] located before Jump(x)!"},
      {"0", "Error GetCommand in RunTo!"},
      {"LoadMidi(a", "Error GetCommand in RunTo!"},
      {"Nothing()", "Unknown command 'Nothing'!"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.script);
    // Each case must see only its own report; the next Load makes the engine run again after the
    // previous failure ended the show.
    reports.clear();
    ASSERT_EQ(Load(c.script), 1);
    StartUp();
    EXPECT_EQ(Exceptions(), std::vector<std::string>{c.message});
    EXPECT_TRUE(ScriptTerminated());
    // An ended show also answers 1, so the loops in StartUp and Step cannot spin on it.
    EXPECT_EQ(RunTo(), 1);
  }
}

TEST_F(TimelineTest, ExceptionTextAndAuthorLocation) {
  WriteFile("intro.scr", "LoadMidi(A)\n\n// comment\n  Goto(missing)\n");
  ASSERT_EQ(Load("1\nInclude(intro.scr)"), 1);
  StartUp();
  testing::internal::CaptureStderr();
  RunUntil(1.1f);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0],
            "** SCRIPT EXCEPTION **\nException: [Goto: Label 'missing' not found!] at relative time=1.0");
  // The place is counted in the included file, blank and comment lines included, and goes to
  // stderr apart from the report.
  EXPECT_EQ(err, "intro.scr:4: Goto(missing)\n");
  StepUniverses();  // nothing runs any more
  EXPECT_EQ(timedLog.size(), 1u);
}

TEST_F(TimelineTest, LoaderErrorsNameTheirPlace) {
  WriteFile("inner.scr", "\r\n\n\r[broken");  // one line end each: CR LF, LF, CR
  testing::internal::CaptureStderr();
  // Neither the broken line nor the absent include makes Load fail; both are only noted on stderr.
  ASSERT_EQ(Load("A()\nInclude(inner.scr)\nInclude(gone.scr)"), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "inner.scr:4: [broken\ntest.scr:3: Include(gone.scr)\n");
}

TEST_F(TimelineTest, TerminateKillsGlobal) {
  // The surplus arguments are ignored.
  ASSERT_EQ(Load("Terminate(now, please)"), 1);
  StartUp();
  EXPECT_TRUE(ScriptTerminated());
  EXPECT_TRUE(Exceptions().empty());
  EXPECT_EQ(FindUniverse("global"), -1);
}

TEST_F(TimelineTest, TerminateWithElementsLeftInGlobal) {
  ASSERT_EQ(Load("Terminate()"), 1);
  AppendElement(ELEMENT_FX, pmalloc(8));
  StartUp();
  EXPECT_EQ(Exceptions(),
            std::vector<std::string>{"Still Elements of type 'FX' in Universe 'global' in KillUniverse!"});
  // The kill was refused because of the element, so the universe outlives Terminate.
  EXPECT_GE(FindUniverse("global"), 0);
}

}  // namespace
