// The tearing cloth and its companions: the fresh net, tearing and face
// splits, the limits, the ball, the nail and the wind, their refusals, and
// golden frames of a cloth at 320 x 240.

#include <cmath>
#include <string>
#include <vector>

#include "fx/cloth.h"
#include "fx_fixture.h"
#include "golden_frames.h"
#include "pd3d/texture.h"
#include "script/p3d_play_commands.h"

namespace {

// Builds command strings, runs them through the script as a show would, then looks straight into
// the live cloth state for exact vertices, springs, faces and velocities. ClothTest prepares the
// engine and the picture and model files, ClothOn writes the command, and ActiveCloth hands back
// the state that Step advances. A cloth is a grid of 30 x 30 vertices, numbered r * N + c, and
// many expected numbers follow from that. The ball, the wind and the nail work on the cloth that
// is on, so tests put the cloth first. Tests that run several cases switch the cloth off after
// each one, so that the next starts from a fresh grid.
constexpr int32_t N = CLOTH_SIDE;

// Three corners of the grid: p0 is vertex (0, 0), p1 the end of the first row (0, 29) and p2 the
// end of the first column (29, 0). In FLAT a row therefore runs along x and a column along y, one
// unit per cell.
struct Plane {
  float p0[3], p1[3], p2[3];
};
// Flat in z = 100 with unit cells: vertex (r, c) at (c, r, 100).
constexpr Plane FLAT = {{0, 0, 100}, {29, 0, 100}, {0, 29, 100}};
// The same plane with its rows and columns exchanged: every face turns the other way.
constexpr Plane FLAT_TURNED = {{0, 0, 100}, {0, 29, 100}, {29, 0, 100}};

// %g keeps whole numbers short, so 29.0f becomes "29" and not "29.000000". It writes six
// significant digits, which is enough for the values used here.
std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The order in the command differs from the order of the parameters: nine coordinates, the two
// bitmaps, then kind, pin and tear. The tear factor comes last in the command because the defaults
// here make it the only required parameter.
std::string ClothOn(float tear, int pin = 0, int kind = 0, const Plane& p = FLAT) {
  std::string s = "FxOn(dyntuch";
  for (const float* v : {p.p0, p.p1, p.p2})
    for (int k = 0; k < 3; ++k) s += "," + Number(v[k]);
  return s + ",cloth.bmp,map.bmp," + std::to_string(kind) + "," + std::to_string(pin) + "," + Number(tear) +
         ")";
}

// Float i belongs to vertex i / 3 and axis i % 3, so one loop covers positions and velocities.
// vertexCount is read at the time of the call, so vertices added by tearing are included. The
// front mesh is enough, since both sides use one vertex array.
bool AllFinite(ClothState& s) {
  const Mesh& m = ClothFront(s);
  for (int32_t i = 0; i < 3 * m.vertexCount; ++i)
    if (!std::isfinite(m.vertices[i]) || !std::isfinite(s.particles[i / 3].velocity[i % 3])) return false;
  return true;
}

// Faces lie cell by cell along the rows, two to a cell, with 29 cells in a row. With w = r * N +
// c, face k = 0 holds w, w + 1 and w + 30, and k = 1 holds the other half, w + 30, w + 1 and w +
// 31. FaceIndex(3, 4, 1) is 2 * (29 * 3 + 4) + 1 = 183, and the last face, (28, 28, 1), is 1681.
int32_t FaceIndex(int32_t r, int32_t c, int32_t k) { return 2 * ((N - 1) * r + c) + k; }

class ClothTest : public FxTest {
 protected:
  // ClothOn names cloth.bmp and map.bmp in its command, and the ball and nail tests name tri.p3d,
  // so all three are written before a test body runs.
  void SetUp() override {
    FxTest::SetUp();
    Start(64, 48);
    WriteBmp("cloth.bmp", 64, 64,
             [](int32_t x, int32_t y) { return ((x / 8 + y / 8) & 1) ? 0xD04040u : 0xF0E0C0u; });
    WriteMap("map.bmp", 64, 64, 90);
    WriteFile("tri.p3d", BuildP3d(FileOf({Triangle("cloth")})));
  }

  ClothState& Cloth() {
    ClothState* s = ActiveCloth();
    EXPECT_NE(s, nullptr);
    return *s;
  }

  // Clears the earlier messages and the terminate flag first, so a test can run commands again
  // after a refusal or a limit has stopped the show.
  std::vector<std::string> Errors(const std::string& commands) {
    seen.clear();
    scriptState.terminate = 0;
    Run(commands);
    return Exceptions();
  }
};

TEST_F(ClothTest, AFreshCloth) {
  Run(ClothOn(4.0f));
  ASSERT_TRUE(seen.empty()) << seen.front();
  ClothState& s = Cloth();
  Mesh& front = ClothFront(s);
  Mesh& back = ClothBack(s);
  EXPECT_EQ(front.vertexCount, 900);
  EXPECT_EQ(s.springCount, 3422);  // 841 x 2 shear, 870 along rows, 870 along columns
  EXPECT_EQ(front.faceCount, 1682);
  EXPECT_EQ(back.faceCount, 1682);
  EXPECT_EQ(back.vertices, front.vertices);  // one vertex array for both sides
  EXPECT_EQ(back.cameraVertices, front.cameraVertices);
  // Vertex 0's springs: the two shear ones, then along its row and its column.
  const int32_t first[4][2] = {{0, 31}, {1, 30}, {0, 1}, {0, 30}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(s.springs[k].i, first[k][0]);
    EXPECT_EQ(s.springs[k].j, first[k][1]);
  }
  // Cells of FLAT are 1 x 1, so a shear spring rests at the diagonal, the square root of 2, and a
  // spring along a row at 1.
  EXPECT_FLOAT_EQ(s.springs[0].rest, std::sqrt(2.0f));
  EXPECT_FLOAT_EQ(s.springs[2].rest, 1.0f);
  // The last vertex of a row has only its column spring; the last row only row springs.
  EXPECT_EQ(s.springs[3421].i, 898);
  EXPECT_EQ(s.springs[3421].j, 899);
  int pinned = 0;
  for (int32_t v = 0; v < 900; ++v) pinned += s.particles[v].pin == PIN_FIXED;
  EXPECT_EQ(pinned, 4);
  // Pin option 0 fixes every eighth vertex of the last row. Gravity pulls towards -y and row 29
  // has the largest y in FLAT, so the cloth hangs from its top edge.
  for (int32_t c : {0, 8, 16, 24}) EXPECT_EQ(s.particles[29 * N + c].pin, PIN_FIXED);
  EXPECT_FLOAT_EQ(front.vertices[3 * (2 * N + 5) + 0], 5.0f);  // (r 2, c 5) at P0 + 5 e1 + 2 e2
  EXPECT_FLOAT_EQ(front.vertices[3 * (2 * N + 5) + 1], 2.0f);
  const Face& f1 = front.faces[FaceIndex(3, 4, 1)];  // (w + 30, w + 1, w + 31), w = 94
  EXPECT_EQ(f1.vertexIndex[0], 124);
  EXPECT_EQ(f1.vertexIndex[1], 95);
  EXPECT_EQ(f1.vertexIndex[2], 125);
  // Vertex 125 is (4, 5): its row value is 22 times its grid column 5, not its grid row 4.
  EXPECT_EQ(f1.row[2], 22.0f * 5);
  EXPECT_EQ(f1.column[0], 22.0f * 4);
  // The back face is the front face with its first two vertices exchanged, which turns it the
  // other way. The texel values must be exchanged along with them, or the picture would be
  // distorted on the back.
  const Face& b1 = back.faces[FaceIndex(3, 4, 1)];
  EXPECT_EQ(b1.vertexIndex[0], 95);
  EXPECT_EQ(b1.vertexIndex[1], 124);
  EXPECT_EQ(b1.row[0], f1.row[1]);
  EXPECT_EQ(b1.column[1], f1.column[0]);
  EXPECT_EQ(f1.flags, 0x1004u);
}

TEST_F(ClothTest, FaceKindsAndTheirTextures) {
  const uint32_t flags[] = {0x1004, 0x200, 0x100c, 0x1008};
  // Counted before the first cloth, so whatever a kind leaves allocated after FxOn, stepping,
  // drawing and FxOff shows up in that kind's own round.
  const int32_t before = StackHeapUsedCount();
  for (int kind = 0; kind < 4; ++kind) {
    Run(ClothOn(4.0f, 0, kind));
    ASSERT_TRUE(seen.empty()) << seen.front();
    const Face& f = ClothFront(Cloth()).faces[0];
    EXPECT_EQ(f.flags, flags[kind]);
    EXPECT_GT(f.texture, 0);
    EXPECT_EQ(f.secondTexture > 0, kind == 1) << kind;
    Step(3);
    DrawOver(0);
    Do("FxOff(dyntuch)");
    EXPECT_EQ(ActiveCloth(), nullptr);
    EXPECT_EQ(StackHeapUsedCount(), before) << "kind " << kind;  // textures and tables given back
  }
}

TEST_F(ClothTest, NoTearAtAHighTearFactor) {
  Run(ClothOn(1000.0f, 1, 0, Plane{{-15, 0, 60}, {15, 0, 60}, {-15, 20, 60}}) +
      " FxOn(dyntuchwind,0.3,0,1,0.05)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  Step(400);
  ClothState& s = Cloth();
  EXPECT_EQ(ClothFront(s).vertexCount, 900);
  EXPECT_EQ(s.springCount, 3422);
  for (int32_t i = 0; i < s.springCount; ++i) ASSERT_EQ(s.springs[i].active, 1) << i;
  EXPECT_TRUE(AllFinite(s));
  // It moved: the free corner is blown far from its place, the pinned row stayed with pin option 1.
  EXPECT_GT(ClothFront(s).vertices[3 * 0 + 2], 65.0f);
  // Row 29 starts at the height of p2, y = 20. The comparison is exact because a fixed vertex is
  // not moved at all, even after 400 steps.
  EXPECT_EQ(ClothFront(s).vertices[3 * (29 * N + 8) + 1], 20.0f);
}

TEST_F(ClothTest, PinnedSpringsNeverBreak) {
  Run(ClothOn(2.0f, 0));
  ClothState& s = Cloth();
  float* v = ClothFront(s).vertices;
  v[3 * (29 * N + 16) + 2] += 500.0f;  // a pinned vertex far off the plane
  v[3 * (10 * N + 10) + 2] += 500.0f;  // and a free one
  Step();
  int brokenAtPin = 0, brokenAtFree = 0;
  // Stops at the 3422 original springs, because each split face appends three more behind them.
  for (int32_t i = 0; i < 3422; ++i) {
    const ClothSpring& sp = s.springs[i];
    brokenAtPin += !sp.active && (sp.i == 29 * N + 16 || sp.j == 29 * N + 16);
    brokenAtFree += !sp.active && (sp.i == 10 * N + 10 || sp.j == 10 * N + 10);
  }
  EXPECT_EQ(brokenAtPin, 0);
  // An inner vertex has eight springs: two along its row, two along its column and four diagonals.
  // Each is stretched to about 500 from a rest length of at most 1.42, far beyond the tear factor
  // of 2.
  EXPECT_EQ(brokenAtFree, 8);
  EXPECT_GT(ClothFront(s).vertexCount, 900);
}

// Only the chosen spring is short enough at rest to break.
void BreakOnly(ClothState& s, int32_t i, int32_t j) {
  // A spring of length 1 with a rest of 0.01 is stretched a hundredfold, while the others stay
  // near their rest length under a tear factor of 2. The ends must be given in the order the
  // spring stores them, such as (5 * N + 7, 6 * N + 6); a pair that matches no spring changes
  // nothing.
  for (int32_t n = 0; n < s.springCount; ++n)
    if (s.springs[n].i == i && s.springs[n].j == j) s.springs[n].rest = 0.01f;
}

// A broken spring splits the faces that have it as an edge: two inside the cloth, one at the
// border, none for the diagonal that crosses the shared one. A split face gets three vertices and
// three springs of its own and keeps its index, so the face count stays at 1682.
TEST_F(ClothTest, TheFirstBreakSplitsTheFacesAlongTheSpring) {
  struct Case {
    int32_t i, j;
    std::vector<int32_t> faces;  // split, in face order
  };
  const Case cases[] = {
      {10 * N + 10, 10 * N + 11, {FaceIndex(9, 10, 1), FaceIndex(10, 10, 0)}},  // inner edge along a row
      {0, 1, {FaceIndex(0, 0, 0)}},                                             // border edge
      {5 * N + 7, 6 * N + 6, {FaceIndex(5, 6, 0), FaceIndex(5, 6, 1)}},  // the diagonal both faces share
      {5 * N + 6, 6 * N + 7, {}},                                        // the other diagonal: no face
  };
  for (const Case& c : cases) {
    Run(ClothOn(2.0f));
    ClothState& s = Cloth();
    Mesh& front = ClothFront(s);
    Mesh& back = ClothBack(s);
    // A copy, since the step rewrites the vertex indices of split faces in place.
    std::vector<Face> before(front.faces, front.faces + front.faceCount);
    BreakOnly(s, c.i, c.j);
    Step();
    const auto added = static_cast<int32_t>(c.faces.size());
    EXPECT_EQ(front.vertexCount, 900 + 3 * added) << c.i;
    EXPECT_EQ(s.springCount, 3422 + 3 * added);
    EXPECT_EQ(front.faceCount, 1682);
    for (int32_t k = 0; k < added; ++k) {
      const int32_t u = c.faces[static_cast<size_t>(k)];
      // Split faces take their vertices in face order: the first gets 900 to 902, the second 903
      // to 905.
      const int32_t n = 900 + 3 * k;
      EXPECT_EQ(s.splitMarks[u], 1);
      EXPECT_EQ(front.faces[u].vertexIndex[0], n) << u;
      EXPECT_EQ(front.faces[u].vertexIndex[2], n + 2);
      EXPECT_EQ(back.faces[u].vertexIndex[0], n + 1);
      EXPECT_EQ(back.faces[u].vertexIndex[1], n);
      EXPECT_EQ(back.faces[u].vertexIndex[2], n + 2);
      EXPECT_EQ(front.faces[u].row[1], before[static_cast<size_t>(u)].row[1]);  // same texels
      for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(s.particles[n + m].pin, PIN_TORN_COPY);
        EXPECT_EQ(s.particles[n + m].mass, 1.0f);
        // The new springs follow the same order and close a ring around the face: n to n + 1, n +
        // 1 to n + 2, and n + 2 back to n.
        const ClothSpring& sp = s.springs[3422 + 3 * k + m];
        EXPECT_EQ(sp.i, n + m);
        EXPECT_EQ(sp.j, n + (m + 1) % 3);
        EXPECT_EQ(sp.active, 1);
      }
    }
    // Compares the three 4-byte vertex indices of each face, to show that a tear leaves the rest
    // of the cloth alone.
    int32_t unchanged = 0;
    for (int32_t u = 0; u < 1682; ++u)
      unchanged +=
          std::memcmp(front.faces[u].vertexIndex, before[static_cast<size_t>(u)].vertexIndex, 12) == 0;
    EXPECT_EQ(unchanged, 1682 - added);
    Do("FxOff(dyntuch)");
  }
}

// The first tear gives a face its own vertices and the second removes it. Removal moves the last
// face into the free slot on both sides, so index u then names a different face and an index kept
// from before is no longer valid.
TEST_F(ClothTest, ASplitFaceTornAgainIsRemoved) {
  Run(ClothOn(2.0f));
  ClothState& s = Cloth();
  Mesh& front = ClothFront(s);
  Mesh& back = ClothBack(s);
  const int32_t u = FaceIndex(4, 4, 0);
  ASSERT_EQ(SplitClothFace(s, u), CLOTH_STEPPED);
  // Saved before the second call, which shortens the lists and overwrites slot u.
  const Face last = front.faces[1681], lastBack = back.faces[1681];
  ASSERT_EQ(SplitClothFace(s, u), CLOTH_STEPPED);
  EXPECT_EQ(front.faceCount, 1681);
  EXPECT_EQ(back.faceCount, 1681);
  EXPECT_EQ(std::memcmp(&front.faces[u], &last, sizeof last), 0);
  EXPECT_EQ(std::memcmp(&back.faces[u], &lastBack, sizeof lastBack), 0);
  EXPECT_EQ(front.vertexCount, 903);  // no vertices for a removal
}

TEST_F(ClothTest, TheLimitsEndTheShow) {
  // Tearing everything needs 5946 vertices.
  EXPECT_EQ(Errors(ClothOn(0.5f)), std::vector<std::string>{});
  Step(2);
  EXPECT_EQ(Exceptions(), std::vector<std::string>{"Too many vertices in FX 'dyntuch'!"});
  EXPECT_LE(ClothFront(Cloth()).vertexCount, CLOTH_MAX_VERTICES);
  Do("FxOff(dyntuch)");
  Errors(ClothOn(4.0f));
  ClothState& s = Cloth();
  // Leaves room for two springs where a split needs three.
  s.springCount = CLOTH_MAX_SPRINGS - 2;
  EXPECT_EQ(SplitClothFace(s, 0), CLOTH_TOO_MANY_SPRINGS);
  EXPECT_EQ(ClothFront(s).vertexCount, 900);  // refused before anything was added
}

TEST_F(ClothTest, PointsInOnePlaceGiveNoNotANumber) {
  // The ball starts exactly on vertex (5, 5), so its distance to that vertex is 0 as well, a third
  // length that must not be divided by.
  Run(ClothOn(4.0f) + " FxOn(dyntuchwind,0,0,1,0.1) FxOn(dyntuchball,tri.p3d,3,5,5,100,0,0,0)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  ClothState& s = Cloth();
  float* v = ClothFront(s).vertices;
  for (int k = 0; k < 3; ++k) v[3 * 1 + k] = v[k];  // spring (0, 1) of length 0, face 0 of no area
  Step(3);
  EXPECT_TRUE(AllFinite(s));
  EXPECT_TRUE(std::isfinite(CurrentBall().velocity[0]));
}

class WindTest : public ClothTest {
 protected:
  // The z velocity of a vertex after one step of a resting cloth in the wind.
  float VelocityZ(const Plane& plane, const std::string& wind, int32_t vertex) {
    Run(ClothOn(4.0f, 0, 0, plane) + " FxOn(dyntuchwind," + wind + ")");
    EXPECT_TRUE(seen.empty()) << seen.front();
    // A single step, because the springs are at rest length and add no force until vertices have
    // moved apart.
    Step();
    const float vz = Cloth().particles[vertex].velocity[2];
    // The force acts along the face normals, here z, so even a wind with a y part leaves this
    // velocity to gravity. Gravity's 0.03 is damped by 0.95, while the wind's share in vz arrives
    // undamped.
    EXPECT_FLOAT_EQ(Cloth().particles[vertex].velocity[1], -0.03f * 0.95f);  // gravity only
    Do("FxOff(dyntuchwind)");
    Do("FxOff(dyntuch)");
    return vz;
  }
};

TEST_F(WindTest, ForceAlongTheFaceNormals) {
  const int32_t inner = 10 * N + 10;  // in six faces
  // vz is the number of faces at the vertex times the wind's part along the normal times its
  // strength: 6 * 1 * 0.5 = 3 inside, 1 * 0.5 at vertex 0, and 6 * 0.8 * 1 = 4.8 for the slanted
  // wind.
  struct Case {
    Plane plane;
    const char* wind;
    int32_t vertex;
    float vz;
  } cases[] = {
      {FLAT, "0,0,1,0.5", inner, 3.0f},  // along the normal: full strength from each face
      {FLAT, "0,0,1,0.5", 0, 0.5f},      // a corner in one face
      {FLAT, "0,0,1,0.5", 29, 1.0f},     // the other corner of the first row, in two
      {FLAT, "1,0,0,0.5", inner, 0.0f},  // parallel: none
      {FLAT, "0,1,0,0.5", inner, 0.0f},
      {FLAT, "0,0,-1,0.5", inner, -3.0f},         // reversed
      {FLAT_TURNED, "0,0,-1,0.5", inner, -3.0f},  // reversed on faces turned the other way
      {FLAT_TURNED, "0,0,1,0.5", inner, 3.0f},
      {FLAT, "0,0.6,0.8,1", inner, 4.8f},  // the part along the normal
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(VelocityZ(c.plane, c.wind, c.vertex), c.vz) << c.wind << " " << c.vertex;
}

TEST_F(ClothTest, ABallOutOfReachChangesNothing) {
  Run(ClothOn(4.0f, 1));
  Step(30);
  // Copied out before FxOff, to be compared float for float with a second cloth that takes the
  // same 30 steps beside a ball.
  const std::vector<float> alone(ClothFront(Cloth()).vertices, ClothFront(Cloth()).vertices + 2700);
  Do("FxOff(dyntuch)");
  Run(ClothOn(4.0f, 1) + " FxOn(dyntuchball,tri.p3d,5,15,15,80,0.5,0,0.25)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  Step(30);
  const std::vector<float> withBall(ClothFront(Cloth()).vertices, ClothFront(Cloth()).vertices + 2700);
  EXPECT_EQ(withBall, alone);
  const ClothBall& b = CurrentBall();
  // The ball moves by its velocity each step, so z goes from 80 to 87.5. The cloth stays in z =
  // 100, 12.5 away at the nearest, and the radius is 5.
  EXPECT_FLOAT_EQ(b.centre[0], 15.0f + 30 * 0.5f);
  EXPECT_FLOAT_EQ(b.centre[2], 80.0f + 30 * 0.25f);
  EXPECT_EQ(b.velocity[0], 0.5f);
  EXPECT_EQ(b.velocity[1], 0.0f);
}

TEST_F(ClothTest, ABallPushesTheClothAndSlows) {
  Run(ClothOn(4.0f) + " FxOn(dyntuchball,tri.p3d,3,10,10,99,0,0,1)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  Step();
  ClothState& s = Cloth();
  // Vertex (10, 10) lies 1 from the centre: pushed along +z by 1 x (3 - 1) / 1 x 0.1.
  EXPECT_FLOAT_EQ(s.particles[10 * N + 10].velocity[2], 0.2f);
  // The centre lies straight behind this vertex, so the push has no y part and only damped gravity
  // remains.
  EXPECT_FLOAT_EQ(s.particles[10 * N + 10].velocity[1], -0.03f * 0.95f);
  EXPECT_EQ(s.particles[0].velocity[2], 0.0f);  // out of reach
  // Pushing the cloth costs the ball speed, but less than a tenth of it in one step.
  EXPECT_LT(CurrentBall().velocity[2], 1.0f);
  EXPECT_GT(CurrentBall().velocity[2], 0.9f);
}

// The nail's arguments are the object, grid column, grid row and object vertex, so 3,29,2 ties
// vertex (29, 3) to vertex 2. Column 3 is not among those pin option 0 fixes, so only the nail can
// hold it. The second case shows that the nail follows the object's animated place, 50 further
// along x, and not the points stored in the file.
TEST_F(ClothTest, ANailHoldsAVertexToAShownObject) {
  P3dOutObject moving = Triangle("cloth");  // vertex 2 at (0, 10, 20)
  moving.keyCount = 2;
  moving.keyArrays = {50, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10};  // x = 50 throughout
  WriteFile("moving.p3d", BuildP3d(FileOf({moving})));
  struct Case {
    const char* commands;
    float point[3];
  } cases[] = {
      {"LoadP3D(tri.p3d) ShowP3D(tri.p3d) FxOn(dyntuchfix,tri.p3d,3,29,2)", {0, 10, 20}},
      {"LoadP3D(moving.p3d) ShowP3D(moving.p3d) StartP3D(moving.p3d,1) FxOn(dyntuchfix,moving.p3d,3,29,2)",
       {50, 10, 20}},
  };
  RegisterP3dPlayCommands();
  for (const Case& c : cases) {
    Run(ClothOn(4.0f) + " " + c.commands);
    ASSERT_TRUE(seen.empty()) << seen.front();
    Step(5);
    const float* v = ClothFront(Cloth()).vertices + 3 * (29 * N + 3);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], c.point[k], 1e-4f) << c.commands;
    EXPECT_NE(ClothFront(Cloth()).vertices[3 * (29 * N + 4) + 1], 29.0f);  // its neighbour hangs free
    Do("FxOff(dyntuchfix)");
    Do("FxOff(dyntuch)");
  }
}

struct Refusal {
  std::string commands;
  const char* message;
};

// How gtest names the case in test lists (instead of its bytes).
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.commands; }

class ClothRefusalTest : public ClothTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ClothRefusalTest, StopsTheShowWithItsMessage) {
  P3dOutObject sun;
  sun.kind = KIND_SUN;
  // The sun comes first and a model second, so the refusal must come from looking at the first
  // object only.
  WriteFile("sun.p3d", BuildP3d(FileOf({sun, Triangle("cloth")})));
  const std::vector<std::string> e = Errors(GetParam().commands);
  ASSERT_FALSE(e.empty()) << GetParam().commands;
  EXPECT_EQ(e.back(), GetParam().message) << GetParam().commands;
}

// The trailing space separates the cloth from the command appended to it.
const std::string CLOTH = ClothOn(4.0f) + " ";

// Each entry has one mistake, with the rest of its commands in order, so the message can be traced
// to it. Numbers sit just outside their range: kinds 4 and -1 around 0..3, column 30, row -1, and
// vertex 3 of a triangle.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, ClothRefusalTest,
    ::testing::Values(
        Refusal{"FxOn(dyntuch,1,2)", "Wrong number of arguments in FX 'dyntuch'"},
        Refusal{ClothOn(4.0f, 0, 4), "Can't init dynt in FX 'dyntuch'!"},
        Refusal{ClothOn(4.0f, 0, -1), "Can't init dynt in FX 'dyntuch'!"},
        Refusal{"FxOn(dyntuchball,tri.p3d,3,0,0,0,0,0,0)", "FX 'dyntuch' not on in FX 'dyntuchball'!"},
        Refusal{"FxOn(dyntuchwind,0,0,1,1)", "FX 'dyntuch' not on in FX 'dyntuchwind'!"},
        Refusal{"LoadP3D(tri.p3d) FxOn(dyntuchfix,tri.p3d,0,0,0)", "FX 'dyntuch' not on in FX 'dyntuchfix'!"},
        Refusal{CLOTH + "FxOn(dyntuchball,none.p3d,3,0,0,0,0,0,0)", "Pd3d not found in FX 'dyntuchball'"},
        Refusal{CLOTH + "FxOn(dyntuchball,tri.p3d,3,0,0,0,0,0)",
                "Wrong number of arguments in FX 'dyntuchball'"},
        Refusal{CLOTH + "FxOn(dyntuchwind,0,0,1)", "Wrong number of arguments in FX 'dyntuchwind'"},
        Refusal{CLOTH + "FxOn(dyntuchfix,tri.p3d,0,0)", "Wrong number of arguments in FX 'dyntuchfix'"},
        Refusal{CLOTH + "FxOn(dyntuchfix,tri.p3d,0,0,0)",
                "pd3d_object 'tri.p3d' not found in FX 'dyntuchfix'!"},
        Refusal{CLOTH + "LoadP3D(tri.p3d) FxOn(dyntuchfix,tri.p3d,30,0,0)",
                "Grid column 30 outside 0..29 in FX 'dyntuchfix'!"},
        Refusal{CLOTH + "LoadP3D(tri.p3d) FxOn(dyntuchfix,tri.p3d,0,-1,0)",
                "Grid row -1 outside 0..29 in FX 'dyntuchfix'!"},
        Refusal{CLOTH + "LoadP3D(tri.p3d) FxOn(dyntuchfix,tri.p3d,0,0,3)",
                "Vertex 3 not in the first object of 'tri.p3d' in FX 'dyntuchfix'!"},
        Refusal{CLOTH + "LoadP3D(sun.p3d) FxOn(dyntuchfix,sun.p3d,0,0,0)",
                "First object of 'sun.p3d' is not a model in FX 'dyntuchfix'!"}));

// FxOn accepts the nail while the object is still shown, and hiding it reports nothing. The object
// is looked up again on each step, which is where the show stops.
TEST_F(ClothTest, ANailOnAnObjectNoLongerShownStopsTheShow) {
  Run(CLOTH + "LoadP3D(tri.p3d) ShowP3D(tri.p3d) FxOn(dyntuchfix,tri.p3d,0,0,0) HideP3D(tri.p3d)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  Step();
  EXPECT_EQ(Exceptions(), std::vector<std::string>{"pd3d not shown in universe in FX 'dyntuchfix'"});
}

// A nail at work would stop the show here, as its object is hidden, so the silence shows that it
// rests without a cloth. The ball would have reached z = 3 after three steps.
TEST_F(ClothTest, CompanionsRestOnceTheClothIsOff) {
  Run(ClothOn(4.0f) +
      " LoadP3D(tri.p3d) ShowP3D(tri.p3d) FxOn(dyntuchball,tri.p3d,3,0,0,0,0,0,1) FxOn(dyntuchwind,0,0,1,1) "
      "FxOn(dyntuchfix,tri.p3d,0,0,0) FxOff(dyntuch) HideP3D(tri.p3d)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  Step(3);
  DrawOver(0);
  EXPECT_TRUE(seen.empty()) << seen.front();
  EXPECT_EQ(CurrentBall().centre[2], 0.0f);  // the ball stands still too
  // The ball, the wind and the nail stay switched on; only the cloth is gone.
  EXPECT_EQ(LiveFx("global"), 3);
}

TEST_F(ClothTest, CheckModeReportsBadArguments) {
  const std::vector<std::string> lines =
      Check("0 " + ClothOn(4.0f, 0, 7) +
            "\n0 FxOn(dyntuchfix,tri.p3d,30,-2,1)\n0 FxOn(dyntuchball,nowhere.p3d,1,0,0,0,0,0,0)\n"
            "0 Terminate\n");
  // Searches for part of a line, since a report carries more than the message itself. The nail
  // command yields two reports, for its column and its row, so checking goes on past the first bad
  // argument.
  const auto has = [&](const std::string& text) {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("Can't init dynt in FX 'dyntuch'!"));
  EXPECT_TRUE(has("Grid column 30 outside 0..29 in FX 'dyntuchfix'!"));
  EXPECT_TRUE(has("Grid row -2 outside 0..29 in FX 'dyntuchfix'!"));
  EXPECT_TRUE(has("File 'nowhere.p3d' not found"));
}

class ClothGoldenTest : public ClothTest {};

TEST_F(ClothGoldenTest, FramesAt320x240) {
  // SetUp has already started the engine at 64 x 48, so the state is reset before it starts again
  // at the larger size.
  ScriptStateReset();
  Start(320, 240);
  WriteBmp("cloth.bmp", 64, 64,
           [](int32_t x, int32_t y) { return ((x / 8 + y / 8) & 1) ? 0xD04040u : 0xF0E0C0u; });
  const Plane hanging = {{-25, -30, 70}, {25, -30, 70}, {-25, 20, 70}};
  Run(ClothOn(2.5f, 1, 1, hanging) +
      " FxOn(dyntuchwind,0.2,0,1,0.01) FxOn(dyntuchball,tri.p3d,8,0,-5,40,0,0,0.5)");
  ASSERT_TRUE(seen.empty()) << seen.front();
  // Steps add up on the same cloth: 1, then 61, then 181, as the keys say.
  const struct {
    int steps;
    const char* key;
  } frames[] = {{1, "cloth_1"}, {60, "cloth_61"}, {120, "cloth_181"}};
  for (const auto& f : frames) {
    Step(f.steps);
    DrawOver(0x202020);
    ExpectGoldenFrame("effect_frames.txt", "fx_golden_", f.key,
                      std::vector<uint32_t>(frame, frame + width * height), width, height);
  }
  // Makes sure the last golden frame includes torn faces; a cloth that stayed whole would leave
  // the drawing of splits untested.
  EXPECT_GT(ClothFront(Cloth()).vertexCount, 900);  // the ball tore it
  EXPECT_TRUE(seen.empty()) << seen.front();
}

}  // namespace
