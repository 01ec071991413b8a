// mapc's light maps and visibility: shadows of walls as the engine reads the
// samples, segment tests through the tree, rooms seen through a doorway and
// not behind two bends, rows that never hide a leaf a straight line reaches,
// the run-length code as the engine decodes it, and frames drawn with the
// rows equal to frames drawn with every leaf visible.

#include <array>
#include <cmath>
#include <fstream>
#include <random>

#include "light.h"
#include "mapc_fixture.h"
#include "vis.h"

namespace {

// Two rooms behind a 16-unit wall with a doorway in it; the light in the west room.
constexpr const char* DOORWAY =
    "room 0 0 256 256 0 128 floor roof wall\n"
    "corridor 256 96 272 160 0 128 floor roof wall\n"
    "room 272 0 528 256 0 128 floor roof wall\n"
    "light 128 128 64 800 200\n"
    "info_player_start 64 128 24 0\n";

// Room A, a straight corridor to room B, then from B a corridor north, a bend
// east and room C: B lies in sight of A, C behind two bends.
constexpr const char* BENDS =
    "room 0 0 256 256 0 128 floor roof wall\n"
    "corridor 256 96 512 160 0 96 floor roof wall\n"
    "room 512 0 768 256 0 128 floor roof wall\n"
    "corridor 640 256 704 640 0 96 floor roof wall\n"
    "corridor 704 576 960 640 0 96 floor roof wall\n"
    "room 960 512 1216 768 0 128 floor roof wall\n"
    "light 128 128 64 300 150\n"
    "light 1088 640 64 300 150\n"
    "info_player_start 64 128 24 0\n";

// Corridors around a 3 x 3 block of square pillars, and steps up to a
// landing: lines of sight here cross many leaves.
constexpr const char* PILLARS =
    "room 0 0 64 704 0 128 floor roof wall\n"
    "room 192 0 256 704 0 128 floor roof wall\n"
    "room 384 0 448 704 0 128 floor roof wall\n"
    "room 576 0 640 704 0 128 floor roof wall\n"
    "room 0 0 640 64 0 128 floor roof wall\n"
    "room 0 192 640 256 0 128 floor roof wall\n"
    "room 0 384 640 448 0 128 floor roof wall\n"
    "room 0 576 640 640 0 128 floor roof wall\n"
    "room 640 0 704 704 16 160 floor roof wall\n"
    "room 704 0 768 704 32 192 floor roof wall\n"
    "room 768 0 1024 704 48 256 floor roof wall\n"
    "info_player_start 32 32 24 45\n";

class MapcLightVisTest : public MapcFixture {
 protected:
  void CompileOnly(const char* boxes) {
    std::string error;
    ASSERT_TRUE(Compile(std::string(TEXTURES) + boxes, &error)) << error;
  }

  // The stored sample the engine reads for the floor point (x, y, z): the
  // floor face holding it, its texture position, the sample of the 16-texel
  // grid nearest to it.
  int FloorSample(float x, float y, float z) const {
    const BspFileData& f = compiled.file;
    for (const BspFace& face : f.faces) {
      const BspPlane& plane = f.planes[face.planenum];
      if (plane.type != 2 || face.side != 0 || plane.dist != z) continue;
      float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
      float smin = 1e9f, smax = -1e9f, tmin = 1e9f, tmax = -1e9f;
      const BspTexInfo& t = f.texinfo[face.texinfo];
      for (int e = 0; e < face.numedges; ++e) {
        const int32_t se = f.surfedges[static_cast<size_t>(face.firstedge + e)];
        const float* v = f.vertices[f.edges[static_cast<size_t>(std::abs(se))].v[se > 0 ? 0 : 1]].p;
        for (int a = 0; a < 2; ++a) lo[a] = std::min(lo[a], v[a]), hi[a] = std::max(hi[a], v[a]);
        const float s = t.vecs[0][0] * v[0] + t.vecs[0][1] * v[1] + t.vecs[0][2] * v[2] + t.vecs[0][3];
        const float tt = t.vecs[1][0] * v[0] + t.vecs[1][1] * v[1] + t.vecs[1][2] * v[2] + t.vecs[1][3];
        smin = std::min(smin, s), smax = std::max(smax, s), tmin = std::min(tmin, tt),
        tmax = std::max(tmax, tt);
      }
      if (x < lo[0] || x > hi[0] || y < lo[1] || y > hi[1]) continue;
      const int minsS = static_cast<int>(std::floor(smin / 16)) * 16,
                minsT = static_cast<int>(std::floor(tmin / 16)) * 16;
      const int columns = static_cast<int>(std::ceil(smax / 16)) - minsS / 16 + 1;
      const float s = t.vecs[0][0] * x + t.vecs[0][1] * y + t.vecs[0][3];
      const float tt = t.vecs[1][0] * x + t.vecs[1][1] * y + t.vecs[1][3];
      const int k = static_cast<int>(std::lround((s - minsS) / 16)),
                j = static_cast<int>(std::lround((tt - minsT) / 16));
      return f.lighting[static_cast<size_t>(face.lightofs + j * columns + k)];
    }
    ADD_FAILURE() << "no floor face at " << x << " " << y << " " << z;
    return -1;
  }

  int32_t Leaf(float x, float y, float z) const {
    const float p[3] = {x, y, z};
    return FindLeaf(compiled.map, p);
  }

  bool Sees(int32_t from, int32_t to) const {
    const std::vector<uint8_t>& row = rows[static_cast<size_t>(from)];
    return (row[static_cast<size_t>(to - 1) / 8] >> ((to - 1) % 8)) & 1;
  }

  bool SeesAny(int32_t from, const std::vector<int32_t>& to) const {
    for (int32_t l : to)
      if (Sees(from, l)) return true;
    return false;
  }

  // The leaves that lie wholly inside a box, or (wholly false) that reach into it.
  std::vector<int32_t> LeavesIn(const LevelBox& box, bool wholly = true) const {
    std::vector<int32_t> inside;
    for (size_t i = 1; i < compiled.map.leaves.size(); ++i) {
      const MapLeaf& l = compiled.map.leaves[i];
      bool within = true;
      for (int a = 0; a < 3; ++a)
        within = within && (wholly ? l.lo[a] >= box.lo[a] && l.hi[a] <= box.hi[a]
                                   : l.lo[a] < box.hi[a] && l.hi[a] > box.lo[a]);
      if (within) inside.push_back(static_cast<int32_t>(i));
    }
    return inside;
  }

  std::vector<std::vector<uint8_t>> rows;
};

TEST_F(MapcLightVisTest, WallsCastShadowsAndTheDoorwayLetsLightThrough) {
  CompileOnly(DOORWAY);
  struct Point {
    const char* name;
    float x, y;
    bool lit;
  };
  const Point points[] = {
      {"under the light", 128, 128, true},
      {"west room corner", 16, 240, true},
      {"east room through the doorway", 400, 128, true},
      {"east room behind the wall, south", 400, 16, false},
      {"east room behind the wall, north", 320, 240, false},
  };
  for (const Point& p : points) {
    const int sample = FloorSample(p.x, p.y, 0);
    if (p.lit) {
      EXPECT_GT(sample, 10) << p.name;
    } else {
      EXPECT_EQ(sample, 0) << p.name;
    }
  }
  // Nearer the light is brighter; the wall the light is behind stays dark.
  EXPECT_GT(FloorSample(128, 128, 0), FloorSample(16, 240, 0));
  int darkWalls = 0;
  for (const BspFace& face : compiled.file.faces) {
    const BspPlane& plane = compiled.file.planes[face.planenum];
    if (plane.type != 0 || plane.dist != 272 || face.side != 0)
      continue;  // the east room's west wall, looking east
    ++darkWalls;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(compiled.file.lighting[static_cast<size_t>(face.lightofs + i)], 0);
  }
  EXPECT_GT(darkWalls, 0);
}

TEST_F(MapcLightVisTest, ALevelWithoutLightsKeepsTheTexturesColours) {
  CompileOnly(
      "room 0 0 256 256 0 128 floor roof wall\n"
      "info_player_start 64 128 24 0\n");
  for (float x : {8.0f, 128.0f, 248.0f}) EXPECT_EQ(FloorSample(x, 100, 0), UNLIT_LEVEL_SAMPLE);
}

TEST_F(MapcLightVisTest, SegmentsAreOpenOnlyThroughOpenSpace) {
  CompileOnly(DOORWAY);
  struct Segment {
    const char* name;
    double a[3], b[3];
    bool open;
  };
  const Segment segments[] = {
      {"across the west room", {10, 10, 10}, {250, 250, 120}, true},
      {"through the doorway", {100, 128, 64}, {450, 128, 64}, true},
      {"through the wall", {100, 20, 64}, {450, 20, 64}, false},
      {"out of the level", {100, 128, 64}, {100, 128, 300}, false},
      {"from a floor point up", {128, 128, 0}, {128, 128, 64}, true},
      {"along the west wall", {0, 10, 64}, {0, 240, 64}, true},
      {"along the wall's face into the doorway's side", {256, 10, 64}, {256, 200, 64}, true},
      {"inside the wall", {260, 10, 64}, {268, 50, 64}, false},
  };
  for (const Segment& s : segments) {
    EXPECT_EQ(SegmentIsOpen(compiled.map, s.a, s.b), s.open) << s.name;
    EXPECT_EQ(SegmentIsOpen(compiled.map, s.b, s.a), s.open) << s.name << " backwards";
  }
}

TEST_F(MapcLightVisTest, ARoomThroughADoorwayIsSeenOneBehindTwoBendsIsNot) {
  CompileOnly(BENDS);
  rows = LeafVisibility(compiled.map);
  const std::vector<LevelBox>& box = compiled.level.boxes;  // A, corridor, B, corridor, corridor, C
  const std::vector<int32_t> a = LeavesIn(box[0]), b = LeavesIn(box[2]), bend = LeavesIn(box[4], false),
                             c = LeavesIn(box[5]);
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  ASSERT_FALSE(bend.empty());
  ASSERT_FALSE(c.empty());
  // From the start, looking down the corridor: B is in sight.
  const int32_t eye = Leaf(64, 128, 48);
  ASSERT_GT(eye, 0);
  EXPECT_TRUE(Sees(eye, eye));
  EXPECT_TRUE(SeesAny(eye, b));
  for (int32_t l : b) EXPECT_TRUE(SeesAny(l, a)) << "leaf " << l << " of B";
  // No leaf of A or B sees a leaf of C, nor the other way round; A sees no
  // leaf reaching into the corridor past the second bend; C sees it.
  for (const auto* from : {&a, &b})
    for (int32_t l : *from) EXPECT_FALSE(SeesAny(l, c)) << "leaf " << l;
  for (int32_t l : a) EXPECT_FALSE(SeesAny(l, bend)) << "leaf " << l << " of A";
  for (int32_t l : c) EXPECT_FALSE(SeesAny(l, a) || SeesAny(l, b)) << "leaf " << l << " of C";
  EXPECT_TRUE(SeesAny(c.front(), bend));
}

// Random pairs of points in open space: whenever the straight line between
// them is open, the first one's leaf sees the second one's; also when the
// walks run out of steps at once (their first floods stand in).
TEST_F(MapcLightVisTest, NoLeafInStraightSightIsHidden) {
  for (const int64_t steps : {VIS_STEPS_PER_PORTAL, int64_t{1}})
    for (const char* boxes : {DOORWAY, BENDS, PILLARS}) {
      CompileOnly(boxes);
      rows = LeafVisibility(compiled.map, steps);
      std::mt19937 random(7);
      const std::vector<LevelBox>& boxesOf = compiled.level.boxes;
      auto point = [&](double* p) {
        const LevelBox& box = boxesOf[random() % boxesOf.size()];
        for (int a = 0; a < 3; ++a)
          p[a] = box.lo[a] + 0.013 +
                 (box.hi[a] - box.lo[a] - 0.026) * std::uniform_real_distribution<double>(0, 1)(random);
      };
      int open = 0;
      for (int i = 0; i < 4000; ++i) {
        double p[3], q[3];
        point(p);
        point(q);
        if (!SegmentIsOpen(compiled.map, p, q)) continue;
        ++open;
        const int32_t from =
            Leaf(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
        const int32_t to = Leaf(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]));
        ASSERT_TRUE(Sees(from, to)) << "leaf " << from << " at " << p[0] << " " << p[1] << " " << p[2]
                                    << " misses leaf " << to << " at " << q[0] << " " << q[1] << " " << q[2];
      }
      EXPECT_GT(open, 400);
    }
}

TEST_F(MapcLightVisTest, RunLengthCode) {
  struct Case {
    std::vector<uint8_t> row, code;
  };
  std::vector<uint8_t> longRun(300, 0);
  longRun.push_back(0x80);
  const Case cases[] = {
      {{0xFF, 0x01}, {0xFF, 0x01}},
      {{0x01, 0, 0, 0, 0x10}, {0x01, 0, 3, 0x10}},
      {{0, 0}, {0, 2}},
      {longRun, {0, 255, 0, 45, 0x80}},
  };
  for (const Case& c : cases) EXPECT_EQ(CompressVisRow(c.row), c.code);
}

TEST_F(MapcLightVisTest, TheEngineDecodesEveryLeafsRow) {
  CompileAndLoad(std::string(TEXTURES) + BENDS);
  rows = LeafVisibility(compiled.map);
  const BspWorld& w = bspWorld;
  ASSERT_EQ(w.leaves.count, static_cast<int32_t>(rows.size()));
  int hidden = 0;
  for (int32_t leaf = 1; leaf < w.leaves.count; ++leaf) {
    MarkVisible(leaf);
    for (int32_t other = 1; other < w.leaves.count; ++other) {
      ASSERT_EQ(w.visible[other] != 0, Sees(leaf, other)) << "leaf " << leaf << " row, leaf " << other;
      hidden += w.visible[other] == 0;
    }
  }
  EXPECT_GT(hidden, 0);
}

// From points all over the level, looking every way: the frame drawn with
// the map's rows is the frame drawn with every leaf visible, and fewer faces
// are drawn.
TEST_F(MapcLightVisTest, FramesWithVisibilityEqualFramesWithEveryLeafVisible) {
  for (const char* boxes : {BENDS, PILLARS}) {
    SCOPED_TRACE(boxes);
    if (bspWorld.loaded) FreeBsp();
    CompileAndLoad(std::string(TEXTURES) + boxes);
    std::string error;
    LevelCompile allVisible = compiled;
    allVisible.file.visibility.assign((allVisible.map.leaves.size() - 1 + 7) / 8, 0xFF);
    for (BspLeaf& l : allVisible.file.leaves) l.visofs = 0;
    ASSERT_TRUE(WriteCompiledMap(allVisible, "all.bsp", &error)) << error;

    // Eyes keep a quarter of a box from its walls: nearer, a wall seen at a
    // grazing angle can leave a few pixels at the window's edge uncovered,
    // and through them a frame with every leaf visible shows faces behind it.
    std::vector<std::array<float, 3>> eyes;  // engine coordinates
    for (const LevelBox& b : compiled.level.boxes)
      for (float fx : {0.3f, 0.5f, 0.75f})
        for (float fy : {0.25f, 0.5f, 0.7f})
          eyes.push_back(
              {b.lo[0] + fx * (b.hi[0] - b.lo[0]), b.lo[2] + 40.0f, b.lo[1] + fy * (b.hi[1] - b.lo[1])});
    const float turns[] = {0.0f, 0.8f, 1.6f, 2.4f, 3.2f, 4.0f, 4.8f, 5.6f};
    StartFrame(160, 120);
    std::vector<std::vector<uint32_t>> withRows;
    long drawnWithRows = 0, drawnAll = 0;
    for (const auto& eye : eyes)
      for (float turn : turns) {
        Draw(eye.data(), turn, 0.1f);
        drawnWithRows += bspWorld.facesDrawn;
        withRows.push_back(frame);
      }
    ASSERT_TRUE(seen.empty()) << seen.front();
    FreeBsp();
    ::testing::internal::CaptureStdout();
    const int result = ReadBspFile("all.bsp");
    const std::string output = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(result, BSP_LOADED) << output;
    StartFrame(160, 120);
    size_t i = 0;
    for (const auto& eye : eyes)
      for (float turn : turns) {
        Draw(eye.data(), turn, 0.1f);
        drawnAll += bspWorld.facesDrawn;
        ASSERT_EQ(frame, withRows[i])
            << "eye " << eye[0] << " " << eye[1] << " " << eye[2] << " turned " << turn;
        ++i;
      }
    ASSERT_TRUE(seen.empty()) << seen.front();
    EXPECT_LT(drawnWithRows, drawnAll);
  }
}

}  // namespace
