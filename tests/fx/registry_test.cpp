// The effect registry: the four commands, where effects step and draw, and
// how check mode sees effect commands.

#include <string>
#include <vector>

#include "fx_fixture.h"
#include "script/check.h"
#include "script/script.h"

namespace {

using Messages = std::vector<std::string>;

// Runs effect commands through the script engine and checks what they leave behind: exception
// texts, live FX elements, open objects, heap blocks and drawn pixels. SetUp() starts a fresh 64 x
// 48 engine with the effects registered, and Do() then executes one command at a time against the
// selected universe, so the order of SelectUniverse and the Fx commands decides which universe is
// affected. The last two tests instead pass whole scripts to Check() and compare its printed
// lines.
class RegistryTest : public FxTest {
 protected:
  void SetUp() override {
    FxTest::SetUp();
    Start();
  }
  // Sums the used flags instead of trusting openObjectCount, so an entry whose flag is clear does
  // not count as open.
  int OpenObjects() const {
    int n = 0;
    for (int32_t i = 0; i < scriptState.openObjectCount; ++i) n += scriptState.openObjects[i].used;
    return n;
  }
};

TEST_F(RegistryTest, OneFxOffRemovesEveryInstanceOfTheSelectedUniverse) {
  Do("FxOn(fade,white,0,100,2)");
  Do("FxOn(fade,black,0,100,2)");
  ASSERT_EQ(LiveFx("global"), 2);
  const int32_t blocks = StackHeapUsedCount();
  Do("FxOff(fade)");
  EXPECT_TRUE(Exceptions().empty());
  EXPECT_EQ(LiveFx("global"), 0);
  EXPECT_EQ(StackHeapUsedCount(), blocks - 2);  // both instance records
}

TEST_F(RegistryTest, FxOffLeavesOtherUniversesAlone) {
  Do("CreateUniverse(other)");
  Do("SelectUniverse(other)");
  Do("FxOn(fade,white,0,100,2)");
  Do("SelectUniverse(global)");
  Do("FxOff(fade)");
  // The selected universe, "global", holds no fade, so FxOff fails rather than reaching into
  // "other".
  EXPECT_EQ(Exceptions(), Messages{"Fx not on in universe!"});
  EXPECT_EQ(LiveFx("other"), 1);
}

TEST_F(RegistryTest, FxInitOpensOnceAndFxKillCloses) {
  Do("FxInit(fade)");
  EXPECT_EQ(OpenObjects(), 1);
  Do("FxKill(fade)");
  EXPECT_EQ(OpenObjects(), 0);
  EXPECT_TRUE(Exceptions().empty());
  // Opening again after FxKill must work; only the second FxInit in a row gives the message.
  Do("FxInit(fade)");
  Do("FxInit(fade)");
  EXPECT_EQ(Exceptions(), Messages{"FxInit: FX 'fade' already open!"});
}

TEST_F(RegistryTest, FxKillOfAClosedTypeFails) {
  Do("FxKill(fade)");
  EXPECT_EQ(Exceptions(), Messages{"FxKill: FX 'fade' not open!"});
}

TEST_F(RegistryTest, NamesAreCaseSensitive) {
  for (const char* command : {"FxInit(Fade)", "FxOn(FADE,white,0,1,1)", "FxOff(fadE)", "FxKill(Fade)"}) {
    seen.clear();
    // Each pass starts clean: an emptied seen leaves only this command's message to compare, and
    // terminate must not carry over from the previous failure.
    scriptState.terminate = 0;
    Do(command);
    // Four letters after the bracket are enough because each spelling of fade has four:
    // "FxOn(FADE,white,0,1,1)" gives "FADE".
    const std::string name = std::string(command).substr(std::string(command).find('(') + 1, 4);
    EXPECT_EQ(Exceptions(), Messages{"Unknown FX '" + name + "'!"}) << command;
  }
}

TEST_F(RegistryTest, TypesWithInitNeedFxInitBeforeFxOn) {
  // Asserted up front because both loops below dereference ops.
  for (int32_t type = 0; type < FX_TYPE_COUNT; ++type) ASSERT_NE(FxTypes()[type].ops, nullptr) << type;
  for (const char* name : {"dither", "schwab", "shine", "tfade"}) {
    const int32_t type = FindFxType(name);
    ASSERT_GE(type, 0);
    EXPECT_NE(FxTypes()[type].ops->init, nullptr) << name;
    seen.clear();
    scriptState.terminate = 0;
    Do(std::string("FxOn(") + name + ",global,0,100,1)");
    EXPECT_EQ(Exceptions(), Messages{std::string("FxOn: FX '") + name + "' not initialized!"});
  }
  // Every other type switches on without FxInit (its own arguments may still be wrong).
  for (int32_t type = 0; type < FX_TYPE_COUNT; ++type) {
    if (FxTypes()[type].ops->init) continue;
    seen.clear();
    scriptState.terminate = 0;
    // Called without arguments, so an effect may well complain; only a "not initialized" message
    // would be wrong.
    Do(std::string("FxOn(") + FxTypes()[type].name + ")");
    for (const std::string& m : Exceptions()) EXPECT_EQ(m.find("not initialized"), std::string::npos) << m;
  }
}

TEST_F(RegistryTest, WrongArgumentCountNamesTheEffect) {
  Do("FxOn(fade,white,0,100)");
  EXPECT_EQ(Exceptions(), Messages{"Wrong number of arguments in FX 'fade'"});
}

TEST_F(RegistryTest, AFullUniverseKeepsNoInstanceRecord) {
  // FxOff ends the instance but does not give its element slot back, so ELEMENT_MAX on/off pairs
  // fill the universe with no fade left running.
  for (int i = 0; i < ELEMENT_MAX; ++i) {
    Do("FxOn(fade,white,0,100,1)");
    Do("FxOff(fade)");
  }
  ASSERT_TRUE(Exceptions().empty());
  const int32_t blocks = StackHeapUsedCount();
  Do("FxOn(fade,white,0,100,1)");
  EXPECT_EQ(Exceptions(), Messages{"Too many elements in universe!"});
  // The failed FxOn must release the record it was building, or the block count would be one
  // higher.
  EXPECT_EQ(StackHeapUsedCount(), blocks);
}

TEST_F(RegistryTest, AnUndrawnUniverseStillSteps) {
  PaintUniverse("other", 1);
  Do("SelectUniverse(other)");
  Do("FxOn(fade,white,0,100,2)");
  Step(100);  // never drawn meanwhile
  Do("SelectUniverse(global)");
  // "other" becomes visible only now, after its fade has run its 100 steps; white over the whole
  // frame shows that stepping does not depend on drawing.
  Do("FxOn(render,other)");
  for (uint32_t p : DrawOverPattern(2)) ASSERT_EQ(p, 0xFFFFFFFFu);
}

// A universe that renders itself, directly or through another, is drawn once.
TEST_F(RegistryTest, RenderCyclesEnd) {
  PaintUniverse("a", 3);
  Do("FxOn(render,a)");
  // From here "a" renders both "global", which already renders "a", and itself: one indirect and
  // one direct cycle.
  Do("SelectUniverse(a)");
  Do("FxOn(render,global)");
  Do("FxOn(render,a)");
  const std::vector<uint32_t> drawn = DrawOverPattern(4);
  EXPECT_TRUE(Exceptions().empty());
  // The frame started as pattern 4, so pattern 3 everywhere proves that the paint in "a" was
  // drawn.
  EXPECT_EQ(drawn, Pattern(3, width * height));
}

TEST_F(RegistryTest, FxKillSwitchesOffInstancesInEveryUniverse) {
  WriteFlatBmp("mask.bmp", 8, 8, 0x808080);
  // Taken before FxInit, so the later comparison covers the type's own data as well as both
  // instance records.
  const int32_t blocks = StackHeapUsedCount();
  Do("FxInit(tfade,mask.bmp)");
  Do("FxOn(tfade,global,0,100,1)");
  Do("CreateUniverse(other)");
  Do("SelectUniverse(other)");
  Do("FxOn(tfade,global,0,100,1)");
  Do("SelectUniverse(global)");
  Do("FxKill(tfade)");
  EXPECT_TRUE(Exceptions().empty());
  EXPECT_EQ(LiveFx("global"), 0);
  EXPECT_EQ(LiveFx("other"), 0);
  EXPECT_EQ(StackHeapUsedCount(), blocks + 1);  // only the depth buffer of "other"
  // Stepping and drawing after the kill would expose an element still relying on the closed type.
  Step();
  DrawOverPattern(1);
  EXPECT_TRUE(Exceptions().empty());
}

TEST_F(RegistryTest, CheckModeReportsEffectCommands) {
  WriteFlatBmp("mask.bmp", 8, 8, 0x808080);
  std::string script =
      "FxOn(Fade,white,0,100,1)\n"
      "FxOn(fade,white,0,100)\n"
      "FxOn(fade,grey,0,100,1)\n"
      "FxInit(tfade,nomask.bmp)\n"
      "FxInit(tfade,mask.bmp)\n"
      "FxOn(xfade,global,0,100,1)\n"
      "FxOff(xfade)\n"
      "FxKill(tfade)\n";
  Messages expected = {
      "test.scr:1: FxOn(Fade,white,0,100,1): Unknown FX 'Fade'!",
      "test.scr:2: FxOn(fade,white,0,100): Wrong number of arguments in FX 'fade'",
      "test.scr:3: FxOn(fade,grey,0,100,1): type must be 'white' or 'black' in FX 'fade'",
      "test.scr:4: FxInit(tfade,nomask.bmp): File 'nomask.bmp' not found on disk or in the archive!",
      "test.scr:9: Terminate(): Still Elements of type 'FX' in Universe 'global' in KillUniverse! (FX fade "
      "is "
      "still in it on every way here)",
  };
  EXPECT_EQ(Check(script + "Terminate()\n"), expected);
}

TEST_F(RegistryTest, CheckModeWantsFxInitOfTypesThatNeedIt) {
  WriteFlatBmp("mask.bmp", 8, 8, 0x808080);
  const std::string on = "FxOn(tfade,global,0,100,1)\n";
  EXPECT_EQ(Check(on + "Terminate()\n"),
            Messages{"test.scr:1: FxOn(tfade,global,0,100,1): FxOn: FX 'tfade' not initialized! (no "
                     "FxInit(tfade, ...) runs before this point of the timeline)"});
  // FxOn stands before FxInit in the text, but the jump from b back to a reaches it after FxInit.
  // One such way is enough for check mode to stay silent.
  EXPECT_EQ(Check("[a] " + on + "1 Goto(b)\n[b] FxInit(tfade,mask.bmp) Goto(a) Terminate()\n"), Messages{});
}

}  // namespace
