// "explode": the pieces' launch, flight and bounce, the restore at FxOff,
// its refusals, and KillP3D of a set it works on.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bsp/bsp_world.h"
#include "fx/explode.h"
#include "fx_fixture.h"
#include "golden_frames.h"
#include "pd3d/random.h"
#include "script/p3d_commands.h"

namespace {

// A triangle of MODEL kind around (x, y, z).
P3dOutObject TriangleAt(float x, float y, float z, const std::string& texture = "white") {
  P3dOutObject o = Pd3dFixture::Triangle(texture);
  // The x offsets add up to 0, so the mean of the corners lies at x; in y they add up to -2.3,
  // which puts the mean about 0.77 below y.
  o.vertices = {x - 3.1f, y - 2.7f, z + 0.3f, x + 2.9f, y - 3.3f, z - 0.1f, x + 0.2f, y + 3.7f, z};
  return o;
}

// An object that is no model and has no vertices. Placed between triangles, it makes object
// indices and piece indices differ.
P3dOutObject Sun() {
  P3dOutObject o;
  o.kind = 2;
  o.vectorA[0] = 1;
  return o;
}

class ExplodeTest : public FxTest {
 protected:
  void SetUp() override {
    FxTest::SetUp();
    Start(64, 48);
    WriteFlatBmp("white.bmp", 16, 16, 0xFFFFFF);
  }
  void TearDown() override {
    // The flag is global and a flight test may have set it, so it is cleared before the next test
    // can see it.
    bspWorld.loaded = 0;
    FxTest::TearDown();
  }

  void WriteSet(const char* name, std::vector<P3dOutObject> objects) {
    WriteFile(name, BuildP3d(FileOf(std::move(objects))));
  }

  // The set must be loaded: the slot number is used without a check. The result refers to the live
  // set, so later changes show through it.
  static pd3d_object& SetNamed(const char* name) { return p3dRegistry.slots[FindP3dSlot(name)].set; }

  // Copies the coordinates of all models in object order, three floats a vertex, skipping other
  // kinds. Being a copy, it stays as a snapshot while the effect moves the set.
  static std::vector<float> VerticesOf(pd3d_object& set) {
    std::vector<float> all;
    for (int32_t o = 0; o < ObjectCount(set); ++o) {
      if (set.objects[o].kind != KIND_MODEL) continue;
      const Mesh& m = MeshAt(set, o);
      all.insert(all.end(), m.vertices, m.vertices + 3 * m.vertexCount);
    }
    return all;
  }

  // The block of the first "explode" element of the universe.
  ExplodeBlock* Block(const char* universe = "global") {
    // Takes the first effect it meets without asking which one it is, so a test that calls this
    // must have no other effect ahead of the explode. The pointer is good only while that instance
    // is on.
    const Universe& u = scriptState.universes[FindUniverse(universe)];
    for (int32_t e = 0; e < u.elementCount; ++e)
      if (u.elements[e].kind == ELEMENT_FX)
        return static_cast<ExplodeBlock*>(static_cast<FxInstance*>(u.elements[e].data)->block);
    return nullptr;
  }
};

// Moving the pieces back by arithmetic would leave rounding errors, so the bytes are compared and
// not the values. The sun in the middle checks that each piece returns to its own object.
TEST_F(ExplodeTest, OffPutsEveryVertexBackBitForBit) {
  WriteSet("three.p3d", {TriangleAt(-20, 5, 40), Sun(), TriangleAt(15, -7, 33), TriangleAt(1.3f, 9, 51)});
  Run("LoadP3D(three.p3d) ShowP3D(three.p3d) FxOn(explode,three.p3d)");
  ASSERT_TRUE(Exceptions().empty()) << Exceptions().front();
  pd3d_object& set = SetNamed("three.p3d");
  const std::vector<float> before = VerticesOf(set);
  Step(37);
  DrawOver(0);
  const std::vector<float> moved = VerticesOf(set);
  ASSERT_EQ(moved.size(), before.size());
  // Makes sure the vertices did move; otherwise the comparison after FxOff would prove nothing.
  EXPECT_NE(std::memcmp(moved.data(), before.data(), before.size() * 4), 0);
  Do("FxOff(explode)");
  const std::vector<float> after = VerticesOf(set);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * 4), 0);
  EXPECT_EQ(LiveFx("global"), 0);
  EXPECT_TRUE(Exceptions().empty());
}

TEST_F(ExplodeTest, PiecesFlyFromTheCommonCentre) {
  WriteSet("two.p3d", {TriangleAt(-20, 0, 40), Sun(), TriangleAt(20, 0, 40)});
  Run("LoadP3D(two.p3d) FxOn(explode,two.p3d)");
  const ExplodeBlock* b = Block();
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->pieceCount, 2);
  EXPECT_EQ(b->pieces[0].objectIndex, 0);
  // The second piece belongs to object 2, because the sun at index 1 gets no piece.
  EXPECT_EQ(b->pieces[1].objectIndex, 2);
  EXPECT_NEAR(b->centre[0], 0.0f, 1e-5f);
  EXPECT_NEAR(b->pieces[0].centre[1], -0.7667f, 1e-3f);  // (-2.7 - 3.3 + 3.7) / 3
  for (int32_t i = 0; i < 2; ++i) {
    // The centres differ in x alone, -20 and 20 about a common 0, so the direction away from the
    // centre has no y or z part.
    const ExplodePiece& p = b->pieces[i];
    // Along x only: the piece moves away from the centre, at least 1/15 a step.
    EXPECT_GE(std::fabs(p.velocity[0]), 1.0f / 15.0f);
    EXPECT_EQ(p.velocity[1], 0.0f);
    EXPECT_EQ(p.velocity[2], 0.0f);
    for (float s : p.spin) EXPECT_LE(std::fabs(s), 0.1f);
  }
}

// With a single piece its centre is the common centre and the direction between them has length 0.
// Normalising that would divide by 0, hence the check for NaN after the flight.
TEST_F(ExplodeTest, APieceAtTheCommonCentreMovesAlongYOnly) {
  WriteSet("one.p3d", {TriangleAt(3, 4, 40)});
  Run("LoadP3D(one.p3d) ShowP3D(one.p3d) FxOn(explode,one.p3d)");
  const ExplodeBlock* b = Block();
  ASSERT_NE(b, nullptr);
  const ExplodePiece& p = b->pieces[0];
  EXPECT_EQ(p.velocity[0], 0.0f);
  EXPECT_EQ(p.velocity[2], 0.0f);
  EXPECT_NE(p.velocity[1], 0.0f);
  // Saved as values, since p refers to the live piece and changes with each step.
  const float x = p.position[0], z = p.position[2];
  Step(25);
  EXPECT_EQ(p.position[0], x);
  EXPECT_EQ(p.position[2], z);
  EXPECT_FALSE(std::isnan(p.position[1]));
}

// Positions and velocities of a piece, one entry per step.
struct Track {
  std::vector<float> y, vy, vx, spin;
};

class ExplodeFlightTest : public ExplodeTest {
 protected:
  // The piece of the left of two triangles over the steps, launched from the same random state.
  Track FlyLeftPiece(float y, bool map, int steps) {
    bspWorld.loaded = map ? 1 : 0;
    // The launch draws on random numbers. A fixed state gives each flight the same start, so two
    // flights differ only by what the test varies.
    pd3dState.randomState = 12345;
    // The right triangle lies 30 higher, so the left piece is sent to the left and downwards from
    // the common centre.
    WriteSet("pair.p3d", {TriangleAt(-20, y, 40), TriangleAt(20, y + 30, 40)});
    Run("LoadP3D(pair.p3d) FxOn(explode,pair.p3d)");
    const ExplodePiece& p = Block()->pieces[0];
    Track t;
    // Records the state before the first step and after each one, steps + 1 entries in all; entry
    // i + 1 is what step i made of entry i.
    for (int i = 0; i <= steps; ++i) {
      t.y.push_back(p.position[1]);
      t.vy.push_back(p.velocity[1]);
      t.vx.push_back(p.velocity[0]);
      t.spin.push_back(p.spin[1]);
      if (i < steps) Step();
    }
    // The effect ends before its set is killed, and the set is killed so that the next flight can
    // load the same name afresh.
    Do("FxOff(explode)");
    Do("KillP3D(pair.p3d)");
    EXPECT_TRUE(Exceptions().empty());
    return t;
  }
};

// Gravity takes 0.04 from the vertical speed at each step and nothing stops the fall. Over 300
// steps that alone is a drop of some 1800 units, far past the limit tested.
TEST_F(ExplodeFlightTest, FallsThroughTheFloorWithoutAWorldMap) {
  const Track t = FlyLeftPiece(10, false, 300);
  EXPECT_LT(t.y.back(), -100.0f);
  for (size_t i = 1; i < t.vy.size(); ++i) EXPECT_FLOAT_EQ(t.vy[i], t.vy[i - 1] - 0.04f);
}

TEST_F(ExplodeFlightTest, BouncesOnYZeroWithAWorldMap) {
  const Track t = FlyLeftPiece(10, true, 300);
  int bounces = 0;
  for (size_t i = 0; i + 1 < t.y.size(); ++i) {
    EXPECT_GE(t.y[i + 1], 0.0f) << "step " << i;
    // A bounce is due when the piece is above 0 and its next move would take it below. With y = 1
    // and vy = -2 the speed turns to 1.4, less 0.04 for gravity: 1.36. Sideways speed keeps nine
    // tenths and spin half.
    if (t.y[i] > 0.0f && t.y[i] + t.vy[i] < 0.0f) {
      ++bounces;
      EXPECT_EQ(t.vy[i + 1], t.vy[i] * -0.7f - 0.04f) << "step " << i;
      EXPECT_EQ(t.vx[i + 1], t.vx[i] * 0.9f);
      EXPECT_EQ(t.spin[i + 1], t.spin[i] * 0.5f);
    } else {
      EXPECT_EQ(t.vx[i + 1], t.vx[i]);
    }
  }
  // Guards against a flight that never reaches the floor, for which the checks in the loop would
  // pass without testing a bounce.
  EXPECT_GE(bounces, 2);
}

// Only a crossing from above 0 counts as hitting the floor. From -80 there is none, so with equal
// random states both flights must agree exactly.
TEST_F(ExplodeFlightTest, APieceStartingBelowTheFloorNeverBounces) {
  const Track without = FlyLeftPiece(-80, false, 200);
  const Track with = FlyLeftPiece(-80, true, 200);
  EXPECT_EQ(with.y, without.y);
  EXPECT_EQ(with.vx, without.vx);
}

TEST_F(ExplodeTest, Refusals) {
  WriteSet("one.p3d", {TriangleAt(0, 0, 40)});
  WriteSet("sun.p3d", {Sun()});
  // An object that is given no vertices; together with the sun it makes a set that loads but has
  // nothing to throw.
  P3dOutObject empty;
  WriteSet("empty.p3d", {empty, Sun()});
  struct Case {
    const char* commands;
    const char* message;
  };
  const Case cases[] = {
      {"FxOn(explode)", "Wrong number of arguments in FX 'explode'"},
      {"FxOn(explode,one.p3d,2)", "Wrong number of arguments in FX 'explode'"},
      {"FxOn(explode,one.p3d)", "P3d 'one.p3d' not loaded in FX 'explode'!"},
      {"LoadP3D(sun.p3d) FxOn(explode,sun.p3d)", "Out of mem in FX 'explode'!"},
      {"LoadP3D(empty.p3d) FxOn(explode,empty.p3d)",
       "P3d 'empty.p3d' has nothing to explode in FX 'explode'!"},
  };
  for (const Case& c : cases) {
    // Each case starts with no reports and the stop flag down. Only the last message is compared,
    // as the commands before FxOn may report too.
    seen.clear();
    scriptState.terminate = 0;
    Run(c.commands);
    const std::vector<std::string> e = Exceptions();
    ASSERT_FALSE(e.empty()) << c.commands;
    EXPECT_EQ(e.back(), c.message) << c.commands;
  }
}

TEST_F(ExplodeTest, AVertexCopyThatCannotBeTakenIsOutOfMemory) {
  P3dOutObject big = TriangleAt(0, 0, 40);
  // 2000 vertices of three 4-byte floats. The small triangle stands first, so its copy succeeds
  // and must be undone when this one fails.
  big.vertices.resize(3 * 2000, 1.0f);  // a 24000-byte copy
  WriteSet("big.p3d", {TriangleAt(-9, 0, 40), big});
  Run("LoadP3D(big.p3d)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  const std::vector<float> before = VerticesOf(SetNamed("big.p3d"));
  // Every gap of 8 KB or more filled, then one given back: room for the
  // instance, its block and the pieces, not for the second copy.
  std::vector<void*> fill;
  // Takes 8 KB blocks until the heap refuses, so the only large gap is the one opened next; 8192
  // bytes cannot hold the 24000 needed.
  for (void* p; (p = pmalloc(8192)) != nullptr;) fill.push_back(p);
  pfree(fill.back());
  seen.clear();
  Run("FxOn(explode,big.p3d)");
  const std::vector<std::string> e = Exceptions();
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e.back(), "Out of mem in FX 'explode'!");
  // A refused explode must leave the set as it was. The instance itself is still there but has no
  // pieces, so it has nothing to move or restore.
  EXPECT_EQ(VerticesOf(SetNamed("big.p3d")), before);
  EXPECT_EQ(Block()->pieceCount, 0);  // the first copy was given back
}

TEST_F(ExplodeTest, KillingTheSetSwitchesItsExplodesOffEverywhere) {
  WriteSet("one.p3d", {TriangleAt(-20, 0, 40), TriangleAt(20, 0, 40)});
  WriteSet("other.p3d", {TriangleAt(0, 0, 40), TriangleAt(20, 0, 40)});
  // Three explodes: one on each set in u, and another on the first set in global. The kill must
  // find its users in both universes, not just in the selected one.
  Run("LoadP3D(one.p3d) LoadP3D(other.p3d) CreateUniverse(u) ShowP3D(one.p3d) FxOn(explode,one.p3d) "
      "SelectUniverse(u) FxOn(explode,one.p3d) FxOn(explode,other.p3d) SelectUniverse(global)");
  ASSERT_TRUE(Exceptions().empty());
  Step(5);
  // Taken after steps but before any draw, when the pieces have moved but the vertices are still
  // as loaded. That makes it the right picture to compare with after FxOff.
  const std::vector<float> other = VerticesOf(SetNamed("other.p3d"));
  Do("KillP3D(one.p3d)");
  EXPECT_EQ(LiveFx("global"), 0);
  EXPECT_EQ(LiveFx("u"), 1);  // the other set's explode stays on
  // With the first set's explode gone, the first effect left in u must be the one on the other
  // set.
  EXPECT_EQ(Block("u")->set, FindP3dSlot("other.p3d"));
  Step(5);
  DrawOver(0);
  EXPECT_TRUE(Exceptions().empty());
  // FxOff works on the selected universe, and the script had gone back to global.
  Do("SelectUniverse(u)");
  Do("FxOff(explode)");
  EXPECT_EQ(VerticesOf(SetNamed("other.p3d")), other);
}

TEST(ExplodeRotation, TurnsAboutYThenZThenX) {
  const float v[3] = {1, 2, 3};
  struct Case {
    float angles[3];
    float out[3];
  };
  // The cosine of a rounded quarter turn is not quite 0, which is why results are compared with a
  // tolerance.
  const float h = static_cast<float>(M_PI / 2);
  // The angles stand in the order x, y, z but are applied y, z, x. For the last case, 1, 2, 3
  // turns about Y into 3, 2, -1 and then about X into 3, 1, 2; the other order would give 2, -3,
  // -1.
  const Case cases[] = {
      {{0, 0, 0}, {1, 2, 3}},  {{0, h, 0}, {3, 2, -1}},  // about Y: x1 = z, z1 = -x
      {{0, 0, h}, {-2, 1, 3}},                           // about Z: x2 = -y, y2 = x
      {{h, 0, 0}, {1, -3, 2}},                           // about X: y3 = -z, z3 = y
      {{h, h, 0}, {3, 1, 2}},                            // Y first, then X
  };
  for (const Case& c : cases) {
    float out[3];
    ExplodeRotate(v, c.angles, out);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(out[k], c.out[k], 1e-5f) << c.angles[0] << c.angles[1] << c.angles[2];
  }
}

// Built on FxTest directly, because ExplodeTest would already have started the engine at 64 x 48.
class ExplodeGoldenTest : public FxTest {};

TEST_F(ExplodeGoldenTest, FramesAt320x240) {
  Start(320, 240);
  WriteBmp("check.bmp", 16, 16,
           [](int32_t x, int32_t y) { return ((x / 4 + y / 4) & 1) ? 0xE0A040u : 0x3060C0u; });
  std::vector<P3dOutObject> objects;
  // Six triangles in a row, x from -25 to 25 in tens, with y alternating between -4 and 4, so the
  // pieces leave in different directions.
  for (int i = 0; i < 6; ++i)
    objects.push_back(TriangleAt(-25.0f + 10.0f * i, (i % 2) * 8.0f - 4.0f, 60, "check"));
  WriteFile("pieces.p3d", BuildP3d(FileOf(objects)));
  Run("LoadP3D(pieces.p3d) ShowP3D(pieces.p3d) FxOn(explode,pieces.p3d)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  // The steps add up from frame to frame: 0, then 12, then 40 more, which is why the last key says
  // 52.
  const struct {
    int steps;
    const char* key;
  } frames[] = {{0, "explode_start"}, {12, "explode_12"}, {40, "explode_52"}};
  for (const auto& f : frames) {
    Step(f.steps);
    DrawOver(0x101010);
    DrawOver(0x101010);  // the effect stands after the set: its vertices show from the second draw
    ExpectGoldenFrame("effect_frames.txt", "fx_golden_", f.key,
                      std::vector<uint32_t>(frame, frame + width * height), width, height);
  }
}

}  // namespace
