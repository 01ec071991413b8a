// Line tests, leaf lookup, the type-2 light's node walk and the light of
// either type on one face, on small worlds built in memory.

#include <vector>

#include "bsp/dynamic_light.h"
#include "bsp/line_test.h"
#include "bsp_fixture.h"

namespace {

class TreeQueriesTest : public BspFixture {
 protected:
  std::vector<BspPlane> planes;
  std::vector<BspNode> nodes;
  std::vector<BspLeaf> leaves = std::vector<BspLeaf>(2);
  std::vector<BspModel> models = std::vector<BspModel>(1);
  std::vector<int32_t> lightflag;

  void Use() {
    BspWorld& w = bspWorld;
    w.planes = {planes.data(), static_cast<int32_t>(planes.size())};
    w.nodes = {nodes.data(), static_cast<int32_t>(nodes.size())};
    w.leaves = {leaves.data(), static_cast<int32_t>(leaves.size())};
    w.models = {models.data(), 1};
    w.face_lightflag = lightflag.data();
  }
  void TearDown() override {
    BspWorldReset();
    BspFixture::TearDown();
  }

  static BspPlane Plane(float nx, float ny, float nz, float dist, int32_t type) {
    return BspPlane{{nx, ny, nz}, dist, type};
  }
  static BspNode Node(int32_t plane, int16_t front, int16_t back, uint16_t firstface = 0,
                      uint16_t numfaces = 0) {
    BspNode n{};
    n.planenum = plane;
    n.children[0] = front;
    n.children[1] = back;
    n.firstface = firstface;
    n.numfaces = numfaces;
    return n;
  }

  // Open space is file x > 0 and 0.6 x + 0.8 y > 10 (leaf 1); the rest is solid.
  void SolidBehindTwoPlanes() {
    planes = {Plane(1, 0, 0, 0, 0), Plane(0.6f, 0.8f, 0, 10, 3)};
    nodes = {Node(0, 1, -1), Node(1, -2, -1)};
    Use();
  }
};

// Points are engine coordinates: (x, y, z) is file (x, z, y).
TEST_F(TreeQueriesTest, TestLineSplitsOnlyWhereTheSegmentCrossesAPlaneByMoreThanATenth) {
  SolidBehindTwoPlanes();
  const struct {
    const char* what;
    float p1[3], p2[3];
    int blocked;
  } cases[] = {
      {"lying in a node plane: front side only", {0, 0, 100}, {0, 50, 200}, 0},
      {"0.05 in front to 0.05 behind: front side only", {0.05f, 0, 100}, {-0.05f, 0, 100}, 0},
      {"0.2 in front to 0.2 behind: split at the plane", {0.2f, 0, 100}, {-0.2f, 0, 100}, 1},
      {"0.2 behind to 0.2 in front: solid near side first", {-0.2f, 0, 100}, {0.2f, 0, 100}, 1},
      {"ends in solid space behind the slanted plane", {5, 0, 100}, {5, 0, 0}, 1},
      {"stays in open space", {5, 0, 100}, {50, 20, 30}, 0},
      {"engine y is file z, which no plane tests", {5, -1000, 100}, {5, 1000, 100}, 0},
      {"wholly in solid space", {-5, 0, 100}, {-5, 0, 200}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LineBlocked(c.p1, c.p2) != 0, c.blocked != 0) << c.what;
    EXPECT_TRUE(seen.empty()) << c.what;
  }
  EXPECT_EQ(TestLine(-1, cases[0].p1, cases[0].p2), 1) << "leaf 0 is solid";
  EXPECT_EQ(TestLine(-2, cases[0].p1, cases[0].p2), 0) << "any other leaf is open";
}

TEST_F(TreeQueriesTest, GetObjLeafFindsTheLeafOfAPoint) {
  SolidBehindTwoPlanes();
  const struct {
    float p[3];
    int32_t leaf;
  } cases[] = {
      {{-3, 0, 100}, 0},                    // behind the first plane: solid
      {{3, 0, 100}, 1},  {{0, 0, 100}, 0},  // on a plane counts as behind it
      {{3, 0, 0}, 0},                       // behind the slanted plane
      {{3, 100, 0}, 0},                     // engine y is not the slanted plane's file y
      {{3, 0, 20}, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Get_Obj_Leaf(0, c.p), c.leaf) << c.p[0] << " " << c.p[1] << " " << c.p[2];
  EXPECT_TRUE(seen.empty());
}

TEST_F(TreeQueriesTest, WalksOutsideTheTreeAreEngineExceptions) {
  SolidBehindTwoPlanes();
  const float p[3] = {3, 0, 100}, q[3] = {4, 0, 100};
  EXPECT_EQ(Get_Obj_Leaf(2, p), -1);
  EXPECT_TRUE(Reported("Error in Get_Obj_Leaf-recursion!"));
  EXPECT_NE(TestLine(2, p, q), 0);
  EXPECT_TRUE(Reported("Error in TestLine! wrong node!"));
  nodes[1].planenum = 9;
  EXPECT_NE(TestLine(0, p, q), 0);
  EXPECT_TRUE(Reported("Error in TestLine! wrong plane!"));
}

// Node 0 (file x = 0, faces 0 and 1) has node 1 (x = 200, face 2) in front
// and node 2 (x = 100, face 3) behind.
TEST_F(TreeQueriesTest, TypeTwoLightMarksTheFacesOfNodesWithin128UnitsAndWalksOnlyTheFarSideBeyond) {
  planes = {Plane(1, 0, 0, 0, 0), Plane(1, 0, 0, 200, 0), Plane(1, 0, 0, 100, 0)};
  nodes = {Node(0, 1, 2, 0, 2), Node(1, -2, -2, 2, 1), Node(2, -2, -2, 3, 1)};
  const struct {
    float x;
    std::vector<int32_t> marked;
  } cases[] = {
      {129.0f, {2}},           // in front of node 0 by 129: its faces and its back side are left alone
      {128.9f, {0, 1, 2, 3}},  // the distance is truncated
      {128.0f, {0, 1, 2, 3}}, {-129.0f, {}},  // behind node 0 and node 2 by more than 128
      {-28.0f, {0, 1, 3}},
  };
  for (const auto& c : cases) {
    lightflag.assign(4, -1);
    Use();
    bspWorld.frameStamp = 7;
    SetLight2(2.0f, c.x, 0.0f, 0.0f);
    Work_Light(0);
    std::vector<int32_t> marked;
    for (int32_t f = 0; f < 4; ++f)
      if (lightflag[f] == 7) marked.push_back(f);
    EXPECT_EQ(marked, c.marked) << "light at x = " << c.x;
  }
  nodes[1].planenum = 5;
  SetLight2(2.0f, 129.0f, 0.0f, 0.0f);
  Work_Light(0);
  EXPECT_TRUE(Reported("Error in Work_Light! wrong plane"));
}

// One face on the floor plane file z = 0, a single light sample (mins = maxs
// = 0) at the surface origin, file (0, 0, 0); s runs along file x, t along
// file y. Above the floor is open; below a plane at `solidBelow` is solid.
class OneFaceTest : public TreeQueriesTest {
 protected:
  std::vector<BspFace> faces = std::vector<BspFace>(1);
  std::vector<BspTexInfo> texinfo = std::vector<BspTexInfo>(1);
  std::vector<TexAlign> align = std::vector<TexAlign>(BSP_MIPS);
  uint8_t source[4] = {200, 200, 200, 200}, target[4] = {};
  uint8_t* oldPointers[1] = {source};
  uint8_t* workPointers[1] = {target};
  uint8_t* lightPointers[1] = {nullptr};

  void Build(float solidBelow) {
    planes = {Plane(0, 0, 1, 0, 2), Plane(0, 0, 1, solidBelow, 2)};
    nodes = {Node(1, -2, -1)};
    lightflag.assign(1, -1);
    Use();
    faces[0].planenum = 0;
    texinfo[0] = BspTexInfo{{{1, 0, 0, 0}, {0, 1, 0, 0}}, 0, 0};
    align[0] = TexAlign{{1, 0, 0}, {0, 0, 1}, {0, 0, 0}, 0, 0, 0, 0};  // engine order: t runs along engine z
    BspWorld& w = bspWorld;
    w.faces = {faces.data(), 1};
    w.texinfo = {texinfo.data(), 1};
    w.tex_align = align.data();
    w.face_oldlightmap = oldPointers;
    w.face_lightmap = workPointers;
    w.face_light = lightPointers;
  }
};

// Engine y is file z: the light stands above the floor.
TEST_F(OneFaceTest, TypeOneLightsASampleInsideItsRadiusWithAFreeLine) {
  const struct {
    const char* what;
    float radius, height, solidBelow;
    int32_t result;
    uint8_t level;
  } cases[] = {
      {"at the radius: not lit", 5.0f, 5.0f, -1.0f, 0, 200},
      {"just inside: 200 - (160 - 5 / 5.01 x 140)", 5.01f, 5.0f, -1.0f, 1, 179},
      {"at the light: 160 levels", 10.0f, 0.0f, -1.0f, 1, 40},
      {"the line crosses solid space", 20.0f, 5.0f, 2.5f, 0, 200},
  };
  for (const auto& c : cases) {
    Build(c.solidBelow);
    target[0] = 7;
    SetLight1(c.radius, 0.0f, c.height, 0.0f);
    EXPECT_EQ(LightFace1(0), c.result) << c.what;
    EXPECT_EQ(target[0], c.level) << c.what;
    EXPECT_EQ(bspWorld.face_light[0], target) << c.what;
    EXPECT_EQ(source[0], 200) << c.what;
  }
  // Beyond radius + 256 the face is out of reach and its light data untouched.
  Build(-1.0f);
  target[0] = 7;
  lightPointers[0] = nullptr;
  SetLight1(10.0f, 0.0f, 267.0f, 0.0f);
  EXPECT_EQ(LightFace1(0), 0);
  EXPECT_EQ(target[0], 7);
  EXPECT_EQ(bspWorld.face_light[0], nullptr);
  EXPECT_TRUE(seen.empty()) << seen.front();
}

TEST_F(OneFaceTest, TypeTwoAddsByTheOctagonalDistanceInThePlaneAndTheHeight) {
  const struct {
    float x, y, height, factor;
    int32_t result;
    uint8_t level;
  } cases[] = {
      {0, 0, 10, 0.5f, 1, 141},     // (0 + 10 - 128) x 0.5 = -59
      {0, 0, 10, 2.0f, 1, 0},       // -236, held at 0
      {30, -40, 10, 1.0f, 1, 137},  // e = 40 + 30 / 2 = 55: 55 + 10 - 128 = -63
      {144, 0, 10, 0.5f, 1, 200},   // in reach, but e + d - 128 > 0 adds nothing
      {145, 0, 10, 0.5f, 0, 7},     // s past (maxs - mins) + 144
      {0, -129, 10, 0.5f, 0, 7},    // t below -128
      {0, 0, -20, 0.5f, 1, 146},    // below the plane: |d| = 20, (20 - 128) x 0.5 = -54
  };
  for (const auto& c : cases) {
    Build(-1000.0f);
    target[0] = 7;
    SetLight2(c.factor, c.x, c.height, c.y);  // engine (x, y, z) = file (x, z, y)
    EXPECT_EQ(TestLight(0), c.result) << c.x << " " << c.y << " " << c.height;
    EXPECT_EQ(target[0], c.level) << c.x << " " << c.y << " " << c.height;
  }
  Build(-1000.0f);
  SetLight2(1.0f, 0.0f, 129.0f, 0.0f);
  EXPECT_EQ(TestLight(0), 0);
  EXPECT_TRUE(Reported("dist wrong calced in TestLight! (=129.000000) p=0"));
}

}  // namespace
