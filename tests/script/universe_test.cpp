/*
 * Tests the table of universes, their element lists, the open object list, camera and field of
 * view, and the stepping and drawing of elements. Two element kinds get small test operations that
 * count steps or write to drawLog, so a test can see which elements ran and in which order. Most
 * tests drive the engine with script text through Run, add elements directly with Add, and compare
 * the captured exception messages. Those accumulate over several runs, so a test that expects just
 * the newest message clears reports first.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/stackheap.h"
#include "pd3d/pd3d.h"
#include "pd3d/viewport.h"
#include "raster/raster.h"
#include "script/open_objects.h"
#include "script/script.h"
#include "script/universe.h"
#include "script_fixture.h"

namespace {

// Test elements: a name and a log of what ran on them.
struct TestElement {
  char name[16];
  int32_t steps;
};

std::vector<std::string> drawLog;

// Counts per element, so a test can tell how often StepUniverses reached it.
void StepTest(int32_t, void* data) { ++static_cast<TestElement*>(data)->steps; }
void AnimateTest(int32_t universe, void* data) {
  drawLog.push_back(std::string("animate ") + static_cast<TestElement*>(data)->name + " in " +
                    scriptState.universes[universe].name);
}
void DrawTest(int32_t universe, void* data) {
  drawLog.push_back(std::string("draw ") + static_cast<TestElement*>(data)->name + " in " +
                    scriptState.universes[universe].name);
}
const char* NameOfTest(const void* data) { return static_cast<const TestElement*>(data)->name; }

class UniverseTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    drawLog.clear();
    // FX can draw and has a name, while PKF can animate but has neither. The difference lets the
    // tests tell the two passes apart and shows what a search by name does with a kind that has no
    // names.
    SetElementOps(ELEMENT_FX, ElementOps{.step = StepTest, .draw = DrawTest, .name = NameOfTest});
    SetElementOps(ELEMENT_PKF, ElementOps{.step = StepTest, .animate = AnimateTest});
  }
  // Appends a test element to the selected universe.
  int32_t Add(int32_t kind, const char* name) {
    // The data comes from the engine's heap because KillElementUniverse frees it. Names must fit
    // 16 bytes with their terminator.
    auto* e = static_cast<TestElement*>(pmalloc(sizeof(TestElement)));
    std::strcpy(e->name, name);
    e->steps = 0;
    return AppendElement(kind, e);
  }
  // The index is the one AppendElement returned; removing other elements does not shift it.
  TestElement* ElementData(int32_t universe, int32_t element) {
    return static_cast<TestElement*>(scriptState.universes[universe].elements[element].data);
  }
  // Runs script text as a start-up run.
  void Run(const std::string& text) {
    ASSERT_EQ(Load(text), 1);
    StartUp();
  }
};

TEST_F(UniverseTest, GlobalExistsAfterInit) {
  int32_t g = FindUniverse("global");
  ASSERT_EQ(g, 0);
  EXPECT_EQ(scriptState.selectedUniverse, g);
  // Half the width is the factor for 90 degrees: 32 / (2 * tan 45) = 16.
  EXPECT_EQ(scriptState.universes[g].projection, WIDTH * 0.5f);
  EXPECT_NE(scriptState.universes[g].depthBuffer, nullptr);
  EXPECT_EQ(ShownFrame(), scriptState.targetFrame);
}

// An element slot is not used again after a kill: the index keeps rising although the list holds
// at most one live element. After ELEMENT_MAX insertions the universe is full even with nothing
// alive in it.
TEST_F(UniverseTest, HundredInsertionsPerLifetime) {
  for (int i = 0; i < ELEMENT_MAX; ++i) {
    int32_t e = Add(ELEMENT_FX, "x");
    ASSERT_EQ(e, i);
    KillElementUniverse(0, e);
  }
  EXPECT_TRUE(Exceptions().empty());
  EXPECT_EQ(StackHeapUsedCount(), 3);  // two frames and the depth buffer: removed data was freed
  // A refused element yields -1 as well as the message, so callers can tell without reading
  // reports.
  EXPECT_EQ(Add(ELEMENT_FX, "x"), -1);
  EXPECT_EQ(Exceptions(), std::vector<std::string>{"Too many elements in universe!"});
}

// With one element the valid index is 0, so 1 is just past the end and -1 just before the start.
TEST_F(UniverseTest, KillElementOutsideTheListIsIllegal) {
  Add(ELEMENT_FX, "x");
  KillElementUniverse(0, 1);
  KillElementUniverse(0, -1);
  EXPECT_EQ(Exceptions(), (std::vector<std::string>{"Illegal element un KillElementUniverse!",
                                                    "Illegal element un KillElementUniverse!"}));
}

TEST_F(UniverseTest, KilledSlotIsReusedAndTheNameLeavesTheOpenList) {
  // Unlike elements, universes reuse slots: global is 0, a is 1 and b is 2, then c takes the 1
  // that a gave up and the count stays 3.
  Run("CreateUniverse(a) CreateUniverse(b) KillUniverse(a) CreateUniverse(c)");
  EXPECT_TRUE(Exceptions().empty());
  EXPECT_EQ(FindUniverse("c"), 1);
  EXPECT_EQ(FindUniverse("b"), 2);
  EXPECT_EQ(FindUniverse("a"), -1);
  EXPECT_EQ(scriptState.universeCount, 3);
  testing::internal::CaptureStdout();
  ReportOpenObjects();
  // c stands before b because it also took over a's record in the open object list. The global
  // universe is not listed.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "- unfreed object 'c'!\n- unfreed object 'b'!\n- 2 unfreed objects!\a\n");
}

TEST_F(UniverseTest, NoMemoryForTheDepthBufferLeavesNoUniverse) {
  // Creating and killing a leaves a hole in the heap just the size of one depth buffer, 32 * 24 *
  // 2 = 1536 bytes.
  Run("CreateUniverse(a) KillUniverse(a)");
  ASSERT_NE(pmalloc(WIDTH * HEIGHT * 2), nullptr);  // takes the freed depth buffer's place
  // Leaves about 1000 bytes above the highest fill, too few for the 1536 of another depth buffer.
  ASSERT_NE(pmalloc(stackHeap.heapSize - stackHeap.maxFill - 1000), nullptr);
  Run("CreateUniverse(b)");
  std::vector<std::string> e = Exceptions();
  ASSERT_FALSE(e.empty());
  // Looks at the last message only, so others may come before it.
  EXPECT_EQ(e.back(), "Out of mem in AddUniverse!");
  EXPECT_EQ(FindUniverse("b"), -1);  // the reused slot is not left alive without its buffer
  EXPECT_EQ(scriptState.universes[1].inUse, 0);
}

TEST_F(UniverseTest, KillUniverseRefusesLiveElements) {
  Run("CreateUniverse(a) SelectUniverse(a)");
  int32_t e = Add(ELEMENT_FX, "x");
  Run("KillUniverse(a)");
  EXPECT_EQ(Exceptions(),
            std::vector<std::string>{"Still Elements of type 'FX' in Universe 'a' in KillUniverse!"});
  EXPECT_GE(FindUniverse("a"), 0);
  reports.clear();
  // Once its only element is gone the universe can be killed. The second kill in the next script
  // then finds no such name, which proves that the first one worked.
  KillElementUniverse(FindUniverse("a"), e);
  Run("KillUniverse(a) KillUniverse(a)");
  EXPECT_EQ(Exceptions(), std::vector<std::string>{"Universe 'a' to kill not found!"});
}

TEST_F(UniverseTest, TableMessages) {
  struct Case {
    const char* script;
    const char* message;
  };
  std::string twenty;
  // Starts at 1 because global already holds one of the UNIVERSE_MAX places.
  for (int i = 1; i < UNIVERSE_MAX; ++i) twenty += "CreateUniverse(u" + std::to_string(i) + ") ";
  // Names of universes are compared with case, hence 'Global' is not found. When both names of a
  // copy are missing, only the first is reported. None of these scripts creates a universe, so the
  // table is still empty but for global when it is filled below.
  const Case cases[] = {
      {"CreateUniverse(global)", "Universe 'global' already exists in CreateUniverse!"},
      {"SelectUniverse(none)", "Universe 'none' not found in SelectUniverse!"},
      {"SelectUniverse(Global)", "Universe 'Global' not found in SelectUniverse!"},
      {"CopyUniverse(none, global)", "Universe 'none' not found in CopyUniverse!"},
      {"CopyUniverse(global, none)", "Universe 'none' not found in CopyUniverse!"},
      {"CopyUniverse(none, nothing)", "Universe 'none' not found in CopyUniverse!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    reports.clear();
    Run(c.script);
    EXPECT_EQ(Exceptions(), std::vector<std::string>{c.message});
  }
  reports.clear();
  Run(twenty + "CreateUniverse(one.too.many)");
  EXPECT_EQ(Exceptions(), std::vector<std::string>{"Too many universes in AddUniverse!"});
  EXPECT_EQ(scriptState.universeCount, UNIVERSE_MAX);
}

TEST_F(UniverseTest, OpenObjectListLimitAndMessages) {
  // All OPEN_OBJECT_MAX registrations succeed, so the engine's own global universe takes no
  // record.
  for (int i = 0; i < OPEN_OBJECT_MAX; ++i) ASSERT_EQ(Register(("o" + std::to_string(i)).c_str()), 1);
  EXPECT_EQ(Register("one.too.many"), 0);
  EXPECT_EQ(Unregister("o7"), 1);
  EXPECT_EQ(Unregister("o7"), 0);
  EXPECT_EQ(Exceptions(), (std::vector<std::string>{"Too many objects!", "Object 'o7' to kill not found!"}));
  EXPECT_EQ(Register("again"), 1);  // the freed record
  // o7 was the eighth name registered and held record 7, which the next registration fills before
  // the list would need to grow.
  EXPECT_STREQ(scriptState.openObjects[7].name, "again");
  EXPECT_EQ(scriptState.openObjectCount, OPEN_OBJECT_MAX);
}

TEST_F(UniverseTest, ReportGivesTheEngineItsOwnDepthBufferBack) {
  SetViewport(WIDTH, HEIGHT);
  // Drawing makes the global universe's depth buffer the current one; the report afterwards has to
  // switch back to the engine's.
  DrawFrame();
  ASSERT_EQ(CurrentDepthBuffer(), scriptState.universes[0].depthBuffer);
  testing::internal::CaptureStdout();
  ReportOpenObjects();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(CurrentDepthBuffer(), scriptState.engineDepthBuffer);
}

TEST_F(UniverseTest, CopyUniverseMovesTheSource) {
  // The floats 1, 2 and 3 in little-endian order. The length is given because the bytes contain
  // zeros, which would otherwise end the string.
  WriteFile("src.cam", std::string("\x00\x00\x80\x3f\x00\x00\x00\x40\x00\x00\x40\x40", 12));
  Run("CreateUniverse(dst) CreateUniverse(src) SelectUniverse(src) SetCam(src.cam) SetFOV(60)");
  Add(ELEMENT_FX, "glow");
  // A copy by value, since the source entry no longer exists after the script has run.
  const Universe before = scriptState.universes[FindUniverse("src")];
  Run("CopyUniverse(dst, src)");
  EXPECT_TRUE(Exceptions().empty());
  int32_t d = FindUniverse("dst");
  ASSERT_GE(d, 0);
  const Universe& after = scriptState.universes[d];
  EXPECT_STREQ(after.name, "dst");
  EXPECT_EQ(after.elementCount, 1);
  EXPECT_STREQ(ElementData(d, 0)->name, "glow");
  // The same pointer, not equal contents: the destination takes over the source's buffer along
  // with its elements, camera and projection, and keeps only its own name.
  EXPECT_EQ(after.depthBuffer, before.depthBuffer);
  EXPECT_EQ(after.camera[0], 1.0f);
  EXPECT_EQ(after.camera[2], 3.0f);
  EXPECT_EQ(after.projection, before.projection);
  EXPECT_EQ(FindUniverse("src"), -1);
  Run("SelectUniverse(src)");
  EXPECT_EQ(Exceptions(), std::vector<std::string>{"Universe 'src' not found in SelectUniverse!"});
  testing::internal::CaptureStdout();
  ReportOpenObjects();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "- unfreed object 'dst'!\n- 1 unfreed objects!\a\n");
}

TEST_F(UniverseTest, CopyUniverseNeedsAnEmptyDestination) {
  Run("CreateUniverse(dst) CreateUniverse(src) SelectUniverse(dst)");
  Add(ELEMENT_FX, "a");
  // b goes into slot 1 and is removed at once, so the list spans three slots with two live
  // elements. The message must say 2.
  KillElementUniverse(FindUniverse("dst"), Add(ELEMENT_FX, "b"));
  Add(ELEMENT_FX, "c");
  Run("CopyUniverse(dst, src)");
  EXPECT_EQ(Exceptions(), std::vector<std::string>{"still 2 elements in universe 'dst' in CopyUniverse!"});
  EXPECT_GE(FindUniverse("src"), 0);
}

TEST_F(UniverseTest, SetFovRange) {
  Run("SetFOV(90)");
  EXPECT_EQ(SelectedUniverse().projection, WIDTH * 0.5f);
  Run("SetFOV(60)");
  // The factor is width / (2 * tan(half the angle)): for 60 degrees 32 / (2 * 0.577) is about
  // 27.7, so a narrower field gives a larger factor.
  EXPECT_FLOAT_EQ(SelectedUniverse().projection, WIDTH / (2.0f * std::tan(30.0f * 3.14159265f / 180.0f)));
  // Both ends of the range are accepted; the values tried below lie outside it or are no number,
  // and all get the same message.
  Run("SetFOV(1) SetFOV(179)");
  EXPECT_TRUE(Exceptions().empty());
  for (const char* bad : {"SetFOV(0.5)", "SetFOV(180)", "SetFOV(-10)", "SetFOV(wide)"}) {
    SCOPED_TRACE(bad);
    reports.clear();
    Run(bad);
    EXPECT_EQ(Exceptions(), std::vector<std::string>{"Bad FOV range in SetFOV!"});
  }
}

TEST_F(UniverseTest, SetCamReadsSixLittleEndianFloats) {
  std::string six;
  for (float f : {1.0f, 2.0f, 3.0f, 0.5f, 0.25f, -1.0f}) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    // Lowest byte first, whatever the host's order: 1.0f is 0x3f800000 and becomes 00 00 80 3f.
    for (int i = 0; i < 4; ++i) six += static_cast<char>((bits >> (8 * i)) & 0xff);
  }
  WriteFile("full.cam", six);
  // Nine bytes: x = 1, y = 10 and one odd byte that completes no value. So 2 of 6 values count,
  // and z and the angles keep what full.cam set.
  WriteFile("short.cam", six.substr(0, 4) + std::string("\x00\x00\x20\x41", 4) + "\x01");
  Run("SetCam(full.cam)");
  // Points into the universe itself, so the later comparison sees what short.cam changed.
  const float* cam = SelectedUniverse().camera;
  EXPECT_EQ(std::vector<float>(cam, cam + 6), (std::vector<float>{1, 2, 3, 0.5f, 0.25f, -1}));
  testing::internal::CaptureStderr();
  Run("SetCam(short.cam)");
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "velmora: short.cam: holds 2 of the 6 values x, y, z, a, b, c (4 bytes each); the rest keep theirs\n");
  EXPECT_EQ(std::vector<float>(cam, cam + 6), (std::vector<float>{1, 10, 3, 0.5f, 0.25f, -1}));
  Run("SetCam(none.cam)");
  EXPECT_EQ(Exceptions(), std::vector<std::string>{"Error loading 'none.cam'!"});
}

TEST_F(UniverseTest, FindElementByKindAndName) {
  Add(ELEMENT_PKF, "path");
  Add(ELEMENT_FX, "Fade");
  Add(ELEMENT_FX, "blur");
  EXPECT_EQ(FindElement(ELEMENT_FX), 1);
  // Element names are compared without regard to case, unlike those of universes.
  EXPECT_EQ(FindElement(ELEMENT_FX, "BLUR"), 2);
  EXPECT_EQ(FindElement(ELEMENT_FX, "fade"), 1);
  EXPECT_EQ(FindElement(ELEMENT_FX, "clear"), -1);
  // PKF has no name operation here, so the name asked for is ignored and the first element of the
  // kind is returned.
  EXPECT_EQ(FindElement(ELEMENT_PKF, "anything"), 0);
  EXPECT_EQ(FindElement(ELEMENT_ANM), -1);
}

TEST_F(UniverseTest, EveryUniverseStepsWhetherDrawnOrNot) {
  Run("CreateUniverse(hidden) SelectUniverse(hidden)");
  Add(ELEMENT_PKF, "path");
  int32_t h = FindUniverse("hidden");
  // A step of the fixture runs the universes and the script but draws nothing, and the count still
  // rises by one each time.
  Step();
  Step();
  EXPECT_EQ(ElementData(h, 0)->steps, 2);
  // Once the show is ending StepUniverses leaves the elements alone, so the count stays at 2.
  scriptState.terminate = 1;
  StepUniverses();
  EXPECT_EQ(ElementData(h, 0)->steps, 2);
}

TEST_F(UniverseTest, DrawOrderAndViewPerElement) {
  SetViewport(WIDTH, HEIGHT);
  // 60 degrees makes global's factor differ from the default of 16, so the check after drawing
  // cannot pass by accident.
  Run("CreateUniverse(other) SelectUniverse(global) SetFOV(60)");
  Add(ELEMENT_FX, "clear");
  Add(ELEMENT_PKF, "path");
  KillElementUniverse(0, Add(ELEMENT_FX, "removed"));
  Add(ELEMENT_FX, "fade");
  Universe& g = scriptState.universes[0];
  // Any value but zero will do: it shows that drawing clears the buffer.
  g.depthBuffer[5] = 77;
  uint32_t* frame = scriptState.targetFrame;
  DrawFrame();
  // The path is animated first although it was appended after clear: animation is a pass of its
  // own ahead of the draw pass. Within the draw pass the list order holds and the removed element
  // is skipped.
  EXPECT_EQ(drawLog, (std::vector<std::string>{"animate path in global", "draw clear in global",
                                               "draw fade in global"}));
  EXPECT_EQ(g.depthBuffer[5], 0);
  EXPECT_EQ(CurrentDepthBuffer(), g.depthBuffer);
  EXPECT_EQ(ProjectionFactor(), g.projection);
  EXPECT_EQ(scriptState.targetFrame, frame);
  EXPECT_EQ(ShownFrame(), frame);
}

// An effect that draws the universe "inner" (which holds no element, so the
// buffer stays untouched) into its own buffer, as the composition effects do.
uint32_t innerBuffer[4];
// Changes the current view in the middle of the outer universe's draw pass, because inner has its
// own depth buffer and factor.
void DrawInner(int32_t, void*) { DrawUniverse(innerBuffer, "inner"); }

TEST_F(UniverseTest, EveryElementOfTheDrawPassGetsTheUniversesViewBack) {
  SetViewport(WIDTH, HEIGHT);
  SetElementOps(ELEMENT_FX, ElementOps{.draw = DrawInner, .name = NameOfTest});
  // 30 degrees gives inner a factor of about 59.7 against global's 16, so a view left over from
  // inner would show.
  Run("CreateUniverse(inner) SelectUniverse(inner) SetFOV(30) SelectUniverse(global)");
  Add(ELEMENT_FX, "compose");
  Add(ELEMENT_PKF, "path");  // draws nothing itself
  KillElementUniverse(0, Add(ELEMENT_FX, "removed"));
  DrawFrame();
  // The elements after the effect still see the view of the universe being drawn.
  const Universe& g = scriptState.universes[0];
  EXPECT_EQ(CurrentDepthBuffer(), g.depthBuffer);
  EXPECT_EQ(ProjectionFactor(), g.projection);
  EXPECT_NE(ProjectionFactor(), scriptState.universes[FindUniverse("inner")].projection);
}

TEST_F(UniverseTest, RemovedElementsStillClearTheDepthBuffer) {
  SetViewport(WIDTH, HEIGHT);
  KillElementUniverse(0, Add(ELEMENT_FX, "gone"));
  // The last cell, index 767, so a clear that stopped short of the end would be noticed.
  scriptState.universes[0].depthBuffer[WIDTH * HEIGHT - 1] = 9;
  DrawFrame();
  EXPECT_EQ(scriptState.universes[0].depthBuffer[WIDTH * HEIGHT - 1], 0);
  EXPECT_TRUE(drawLog.empty());
}

TEST_F(UniverseTest, DrawingAMissingUniverse) {
  uint32_t other[4];
  uint32_t* frame = scriptState.targetFrame;
  // The failed lookup must not leave the small local buffer behind as the target frame.
  DrawUniverse(other, "nowhere");
  EXPECT_EQ(Exceptions(), std::vector<std::string>{"Universe 'nowhere' to draw not found!"});
  EXPECT_EQ(scriptState.targetFrame, frame);
}

}  // namespace
