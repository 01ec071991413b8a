// mapc: compiled levels checked as the engine loads them (every index, the
// tree's convex leaves, faces on their planes facing open space, closed
// leaves, shared edges without T-junctions, the limits), the compiler's own
// leaves closed by faces and portals, the entities, and refused descriptions.

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "bsp/entities.h"
#include "mapc_fixture.h"
#include "textures.h"

namespace {

struct Case {
  const char* name;
  const char* boxes;  // rooms, lights and the start; the textures are the fixture's
};

// How gtest names the case in test lists (instead of its bytes).
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A hall with a row of 28 narrow alcoves: grid lines every 4 units along it,
// so merged faces meet the edge limit before the size limit.
const std::string ALCOVES = [] {
  std::string text = "room 0 0 448 256 0 128 floor roof wall\n";
  for (int k = 0; k < 28; ++k)
    text += "corridor " + std::to_string(8 * k) + " 256 " + std::to_string(8 * k + 4) +
            " 264 0 64 floor roof wall\n";
  return text + "info_player_start 64 64 24 0\n";
}();

const Case LEVELS[] = {
    {"two_rooms_and_corridor",
     "room 0 0 256 256 0 128 floor roof wall\n"
     "room 384 0 640 256 0 160 floor roof wall\n"
     "corridor 256 96 384 160 16 96 floor floor wall\n"
     "light 128 128 96 200 150\n"
     "info_player_start 128 128 24 0\n"},
    {"overlapping_rooms_of_two_heights",
     "room 0 0 300 200 0 128 floor roof wall\n"
     "room 200 100 500 400 32 200 floor roof wall\n"
     "info_player_start 100 100 24 90\n"},
    {"hall_wider_than_a_surface",
     "room 0 0 1000 700 0 300 floor roof wall\n"
     "info_player_start 500 350 24 45\n"},
    {"rooms_touching_along_an_edge",
     "room 0 0 128 128 0 128 floor roof wall\n"
     "room 128 128 256 256 0 128 floor roof wall\n"
     "info_player_start 64 64 24 0\n"},
    {"ring_around_a_pillar",
     "room 0 0 384 128 0 128 floor roof wall\n"
     "room 0 256 384 384 0 128 floor roof wall\n"
     "corridor 0 128 128 256 0 128 floor roof wall\n"
     "corridor 256 128 384 256 0 96 floor roof wall\n"
     "info_player_start 64 64 24 0\n"},
    {"rooms_behind_a_thin_wall",
     "room 0 0 128 128 0 128 floor roof wall\n"
     "room 136 0 264 128 0 128 floor roof wall\n"
     "info_player_start 64 64 24 0\n"},
    {"shaft_above_a_room",
     "room 0 0 256 256 0 128 floor roof wall\n"
     "room 64 64 192 192 128 320 floor roof wall\n"
     "info_player_start 128 128 24 0\n"},
    {"hall_with_narrow_alcoves", ALCOVES.c_str()},
};

// The leaf holding a point (file coordinates), walking the loaded tree as the engine does.
int32_t LoadedLeaf(const float* p) {
  const BspWorld& w = bspWorld;
  int32_t node = w.models[0].headnode[0];
  for (;;) {
    const BspNode& n = w.nodes[node];
    const BspPlane& plane = w.planes[n.planenum];
    const int32_t child = n.children[p[plane.type] <= plane.dist ? 1 : 0];
    if (child <= 0) return ~child;
    node = child;
  }
}

const float* FaceVertex(int32_t surfedge) {
  const BspWorld& w = bspWorld;
  const BspEdge& e = w.edges[surfedge > 0 ? surfedge : -surfedge];
  return w.vertices[e.v[surfedge > 0 ? 0 : 1]].p;
}

class MapcStructureTest : public MapcFixture, public ::testing::WithParamInterface<Case> {
 protected:
  // Regions of the loaded tree's leaves, walked from the root.
  struct Region {
    float lo[3], hi[3];
  };
  std::map<int32_t, Region> leafRegions;
  int32_t solidChildren = 0;

  void Walk(int32_t node, Region r) {
    const BspWorld& w = bspWorld;
    const BspNode& n = w.nodes[node];
    const BspPlane& plane = w.planes[n.planenum];
    for (int side = 0; side < 2; ++side) {
      Region child = r;
      (side == 0 ? child.lo : child.hi)[plane.type] = plane.dist;
      const int32_t c = n.children[side];
      if (c > 0) {
        Walk(c, child);
      } else if (c == -1) {
        ++solidChildren;
      } else {
        EXPECT_FALSE(leafRegions.count(~c)) << "leaf " << ~c << " is reached twice";
        leafRegions[~c] = child;
      }
    }
  }
};

TEST_P(MapcStructureTest, LoadedMapIsSound) {
  CompileAndLoad(std::string(TEXTURES) + GetParam().boxes);
  const BspWorld& w = bspWorld;
  ASSERT_TRUE(seen.empty()) << seen.front();

  // Root node 0, axial planes with the positive unit normal.
  ASSERT_EQ(w.models.count, 1);
  EXPECT_EQ(w.models[0].headnode[0], 0);
  EXPECT_EQ(w.models[0].numfaces, w.faces.count);
  for (int32_t i = 0; i < w.planes.count; ++i) {
    const BspPlane& p = w.planes[i];
    ASSERT_TRUE(p.type >= 0 && p.type <= 2) << "plane " << i;
    for (int a = 0; a < 3; ++a) EXPECT_EQ(p.normal[a], a == p.type ? 1.0f : 0.0f) << "plane " << i;
  }

  // Leaf 0 is the solid one; every other leaf is open and reached once, and
  // is exactly the convex region its path through the tree bounds.
  EXPECT_EQ(w.leaves[0].contents, -2);
  Walk(0, Region{{-1e9f, -1e9f, -1e9f}, {1e9f, 1e9f, 1e9f}});
  EXPECT_GT(solidChildren, 0);
  ASSERT_EQ(static_cast<int32_t>(leafRegions.size()), w.leaves.count - 1);
  for (int32_t i = 1; i < w.leaves.count; ++i) {
    const BspLeaf& l = w.leaves[i];
    EXPECT_EQ(l.contents, -1) << "leaf " << i;
    const Region& r = leafRegions.at(i);
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(r.lo[a], l.mins[a]) << "leaf " << i;
      EXPECT_EQ(r.hi[a], l.maxs[a]) << "leaf " << i;
    }
    // Its faces lie on its border.
    for (int32_t m = 0; m < l.nummarksurfaces; ++m) {
      const BspFace& f = w.faces[w.marksurfaces[l.firstmarksurface + m]];
      const BspPlane& p = w.planes[f.planenum];
      EXPECT_TRUE(p.dist == l.mins[p.type] || p.dist == l.maxs[p.type]) << "leaf " << i;
      for (int32_t e = 0; e < f.numedges; ++e) {
        const float* v = FaceVertex(w.surfedges[f.firstedge + e]);
        for (int a = 0; a < 3; ++a) EXPECT_TRUE(v[a] >= l.mins[a] && v[a] <= l.maxs[a]) << "leaf " << i;
      }
    }
  }

  // Every open leaf has a row of its own that holds at least itself; the
  // solid leaf has none.
  ASSERT_GT(w.visBytes, 0);
  EXPECT_EQ(w.leaves[0].visofs, -1);
  for (int32_t i = 1; i < w.leaves.count; ++i) {
    ASSERT_GE(w.leaves[i].visofs, 0) << "leaf " << i;
    MarkVisible(i);
    EXPECT_EQ(w.visible[i], 1) << "leaf " << i;
  }

  // Faces: on their node's plane, in surfedge order (each edge starts where the
  // last ended), within the limits, lit at the plain level, and facing open space.
  std::vector<int32_t> faceNode(static_cast<size_t>(w.faces.count), -1);
  for (int32_t n = 0; n < w.nodes.count; ++n)
    for (int32_t f = w.nodes[n].firstface; f < w.nodes[n].firstface + w.nodes[n].numfaces; ++f) {
      EXPECT_EQ(faceNode[static_cast<size_t>(f)], -1) << "face " << f << " under two nodes";
      faceNode[static_cast<size_t>(f)] = n;
      EXPECT_EQ(w.faces[f].planenum, w.nodes[n].planenum) << "face " << f;
    }
  std::map<int32_t, std::pair<int, int>> edgeUse;  // edge: uses forwards, backwards
  int32_t mostEdges = 0;
  for (int32_t i = 0; i < w.faces.count; ++i) {
    const BspFace& f = w.faces[i];
    EXPECT_NE(faceNode[static_cast<size_t>(i)], -1) << "face " << i << " under no node";
    ASSERT_GE(f.numedges, 3);
    EXPECT_LE(f.numedges, 45);
    mostEdges = std::max<int32_t>(mostEdges, f.numedges);
    const BspPlane& p = w.planes[f.planenum];
    float centre[3] = {};
    for (int32_t e = 0; e < f.numedges; ++e) {
      const int32_t se = w.surfedges[f.firstedge + e];
      const int32_t next = w.surfedges[f.firstedge + (e + 1) % f.numedges];
      const BspEdge& edge = w.edges[se > 0 ? se : -se];
      EXPECT_EQ(edge.v[se > 0 ? 1 : 0], w.edges[next > 0 ? next : -next].v[next > 0 ? 0 : 1]) << "face " << i;
      (se > 0 ? edgeUse[se].first : edgeUse[-se].second) += 1;
      const float* v = FaceVertex(se);
      EXPECT_EQ(v[p.type], p.dist) << "face " << i << " vertex off its plane";
      for (int a = 0; a < 3; ++a) centre[a] += v[a] / static_cast<float>(f.numedges);
    }
    const TexAlign& align = w.tex_align[i * BSP_MIPS];
    EXPECT_LE(align.maxsS - align.minsS, 240) << "face " << i;
    EXPECT_LE(align.maxsT - align.minsT, 240) << "face " << i;
    EXPECT_EQ(f.styles[1], 195);
    ASSERT_NE(w.face_oldlightmap[i], nullptr);
    const int32_t samples = ((align.maxsS - align.minsS) / 16 + 1) * ((align.maxsT - align.minsT) / 16 + 1);
    // Without lights, the texture's own colours.
    if (compiled.level.lights.empty()) {
      for (int32_t s = 0; s < samples; ++s) ASSERT_EQ(w.face_oldlightmap[i][s], 195) << "face " << i;
    }
    // Just in front: an open leaf listing the face; just behind: solid.
    const float toward = f.side ? -0.5f : 0.5f;
    float front[3] = {centre[0], centre[1], centre[2]}, back[3] = {centre[0], centre[1], centre[2]};
    front[p.type] += toward;
    back[p.type] -= toward;
    const int32_t leaf = LoadedLeaf(front);
    ASSERT_GE(leaf, 1) << "face " << i << " looks into solid space";
    const BspLeaf& l = w.leaves[leaf];
    const uint16_t* marks = &w.marksurfaces[l.firstmarksurface];
    EXPECT_NE(std::find(marks, marks + l.nummarksurfaces, i), marks + l.nummarksurfaces) << "face " << i;
    EXPECT_EQ(LoadedLeaf(back), 0) << "face " << i << " has open space behind it";
  }

  if (std::string(GetParam().name) == "hall_with_narrow_alcoves") {
    EXPECT_GE(mostEdges, 40);
  }
  // Every edge is run once each way: the faces close the open space with no
  // crack, and edge 0 stays unused.
  EXPECT_FALSE(edgeUse.count(0));
  EXPECT_EQ(static_cast<int32_t>(edgeUse.size()), w.edges.count - 1);
  for (const auto& [edge, use] : edgeUse) EXPECT_EQ(use, std::make_pair(1, 1)) << "edge " << edge;
  // No T-junction: no vertex lies inside an edge.
  for (int32_t e = 1; e < w.edges.count; ++e) {
    const float *a = w.vertices[w.edges[e].v[0]].p, *b = w.vertices[w.edges[e].v[1]].p;
    for (int32_t v = 0; v < w.vertices.count; ++v) {
      const float* p = w.vertices[v].p;
      bool inside = true;
      int along = 0;
      for (int k = 0; k < 3; ++k) {
        if (a[k] == b[k]) {
          inside = inside && p[k] == a[k];
        } else {
          inside = inside && p[k] > std::min(a[k], b[k]) && p[k] < std::max(a[k], b[k]);
          ++along;
        }
      }
      EXPECT_FALSE(inside && along == 1) << "vertex " << v << " inside edge " << e;
    }
  }

  // Mip textures of the sizes the engine takes.
  for (int32_t t = 0; t < w.textureCount; ++t) {
    const TexPos& tp = w.tex_pos[t];
    for (int32_t side : {tp.width, tp.height}) {
      EXPECT_TRUE(side >= 16 && side <= 512 && (side & (side - 1)) == 0) << "texture " << t;
    }
    for (int m = 0; m < BSP_MIPS; ++m) EXPECT_NE(tp.mip[m], nullptr);
  }
}

// The compiler's leaves: each side of an open leaf is covered exactly by its
// faces (towards solid) and portals (towards other leaves).
TEST_P(MapcStructureTest, FacesAndPortalsCloseEveryLeaf) {
  std::string error;
  ASSERT_TRUE(Compile(std::string(TEXTURES) + GetParam().boxes, &error)) << error;
  const CompiledMap& map = compiled.map;
  ASSERT_GT(map.leaves.size(), 1u);
  for (size_t i = 1; i < map.leaves.size(); ++i) {
    const MapLeaf& l = map.leaves[i];
    for (int a = 0; a < 3; ++a)
      for (int side = 0; side < 2; ++side) {
        const int32_t dist = side ? l.hi[a] : l.lo[a];
        const int u = (a + 1) % 3, v = (a + 2) % 3;
        const int64_t sideArea = static_cast<int64_t>(l.hi[u] - l.lo[u]) * (l.hi[v] - l.lo[v]);
        int64_t covered = 0;
        auto cover = [&](const int32_t* lo, const int32_t* hi) {
          EXPECT_TRUE(lo[u] >= l.lo[u] && hi[u] <= l.hi[u] && lo[v] >= l.lo[v] && hi[v] <= l.hi[v])
              << "leaf " << i;
          covered += static_cast<int64_t>(hi[u] - lo[u]) * (hi[v] - lo[v]);
        };
        for (int32_t f : l.faces) {
          const MapFace& face = map.faces[static_cast<size_t>(f)];
          EXPECT_EQ(face.leaf, static_cast<int32_t>(i));
          if (face.axis == a && face.dist == dist) {
            EXPECT_EQ(face.facing, side ? -1 : 1) << "leaf " << i << ": a face looks out of its leaf";
            cover(face.lo, face.hi);
          }
        }
        for (int32_t pi : l.portals) {
          const MapPortal& p = map.portals[static_cast<size_t>(pi)];
          if (p.axis != a || p.dist != dist) continue;
          EXPECT_EQ(p.leaf[side ? 0 : 1] == static_cast<int32_t>(i), true)
              << "portal " << pi << " on the wrong side";
          cover(p.lo, p.hi);
        }
        EXPECT_EQ(covered, sideArea) << "leaf " << i << " axis " << a << " side " << side;
      }
  }
  // The tree finds each leaf's own centre in it.
  for (size_t i = 1; i < map.leaves.size(); ++i) {
    const MapLeaf& l = map.leaves[i];
    const float centre[3] = {(l.lo[0] + l.hi[0]) / 2.0f, (l.lo[1] + l.hi[1]) / 2.0f,
                             (l.lo[2] + l.hi[2]) / 2.0f};
    EXPECT_EQ(FindLeaf(map, centre), static_cast<int32_t>(i));
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, MapcStructureTest, ::testing::ValuesIn(LEVELS),
                         [](const auto& info) { return std::string(info.param.name); });

using MapcTest = MapcFixture;

TEST_F(MapcTest, EntitiesHoldTheStartAndTheLights) {
  CompileAndLoad(std::string(TEXTURES) + LEVELS[0].boxes + "light 500 100 120 300 50.5\n");
  std::vector<BspEntity> entities;
  std::string error;
  ASSERT_TRUE(ReadBspEntities("level.bsp", &entities, &error)) << error;
  ASSERT_EQ(entities.size(), 4u);
  EXPECT_STREQ(entities[0].Value("classname"), "worldspawn");
  BspStart start{};
  ASSERT_TRUE(FindPlayerStart(entities, &start));
  EXPECT_FLOAT_EQ(start.eye[0], 128.0f);
  EXPECT_FLOAT_EQ(start.eye[1], 24.0f + 22.0f);
  EXPECT_FLOAT_EQ(start.eye[2], 128.0f);
  const struct {
    const char *origin, *light, *radius;
  } lights[] = {{"128 128 96", "150", "200"}, {"500 100 120", "50.5", "300"}};
  for (int i = 0; i < 2; ++i) {
    const BspEntity& e = entities[static_cast<size_t>(2 + i)];
    EXPECT_STREQ(e.Value("classname"), "light");
    EXPECT_STREQ(e.Value("origin"), lights[i].origin);
    EXPECT_STREQ(e.Value("light"), lights[i].light);
    EXPECT_STREQ(e.Value("radius"), lights[i].radius);
  }
}

TEST_F(MapcTest, TexturesAreQuantisedToThePaletteWrittenBeside) {
  CompileAndLoad(std::string(TEXTURES) + LEVELS[0].boxes);
  std::vector<unsigned char> palette;
  ASSERT_TRUE(ReadBytes("palette.lmp", &palette));
  ASSERT_EQ(palette.size(), 768u);
  // The wall's checkerboard: its two colours at mip 0, in the order of the image.
  const std::vector<uint32_t> colours = MapPalette();
  const BspMipTexture& wall = compiled.file.textures[0];
  ASSERT_EQ(wall.mips[0].size(), 64u * 64u);
  ASSERT_EQ(wall.mips[3].size(), 8u * 8u);
  EXPECT_EQ(wall.mips[0][0], NearestColour(colours, 0xCCBB99));
  EXPECT_EQ(wall.mips[0][8], NearestColour(colours, 0x993322));
  // Mip 3 averages 8 x 8 texels: each a whole square of one colour.
  EXPECT_EQ(wall.mips[3][0], NearestColour(colours, 0xCCBB99));
  EXPECT_EQ(wall.mips[3][1], NearestColour(colours, 0x993322));
  // Drawn at the plain level, a palette colour shows as itself.
  const unsigned char index = wall.mips[0][0];
  const uint32_t rgb =
      static_cast<uint32_t>(palette[3 * index]) << 16 | palette[3 * index + 1] << 8 | palette[3 * index + 2];
  EXPECT_EQ(bspWorld.brightmap[195 * 256 + index], rgb);
}

// Where boxes overlap, the box listed last gives the surfaces there their
// textures; a description with CRLF line ends reads as one with LF.
TEST_F(MapcTest, OverlapsTakeTheTexturesOfTheLaterBox) {
  std::string error;
  ASSERT_TRUE(Compile(std::string(TEXTURES) + "room 0 0 256 128 0 128 floor roof wall\r\n"
                                              "room 128 0 384 128 0 128 wall wall roof\r\n"
                                              "info_player_start 64 64 24 0\r\n",
                      &error))
      << error;
  int checked = 0;
  for (const MapFace& f : compiled.map.faces) {
    if (f.surface != 0) continue;  // floors
    const bool later = f.lo[0] >= 128;
    EXPECT_EQ(f.texture, later ? 0 : 1) << "floor at x " << f.lo[0];
    ++checked;
  }
  EXPECT_GT(checked, 1);
}

struct Refusal {
  const char* text;
  const char* message;  // what the error says after "level.txt:"
};

TEST_F(MapcTest, MalformedDescriptionsAreRefusedWithFileAndLine) {
  const std::string start = "info_player_start 64 64 24 0\n";
  const std::string room = "room 0 0 128 128 0 128 floor roof wall\n";
  const Refusal cases[] = {
      {"room 0 0 128 128 0 128 floor roof wall\n", "level.txt:1: texture 'floor' is not defined"},
      {"texture +water wall.bmp\n", "level.txt:1: texture name '+water' starts with '+'"},
      {"texture averyveryverylongname wall.bmp\n",
       "level.txt:1: texture name 'averyveryverylongname' is longer than 15"},
      {"texture wall wall.bmp\ntexture wall floor.bmp\n", "level.txt:2: texture 'wall' is defined twice"},
      {"\n\nroom 0 0 128 x 0 128 floor roof wall\n", "level.txt:3: 'x' is not a number"},
      {"room 0 0 128 128 0 128 floor roof\n", "level.txt:1: room needs X0 Y0 X1 Y1"},
      {"room 0 0 128 128.5 0 128 floor roof wall\n",
       "level.txt:1: box coordinate '128.5' is not a whole number"},
      {"room 0 0 128 99999 0 128 floor roof wall\n", "level.txt:1: box coordinate 99999 lies beyond"},
      {"room 128 0 0 128 0 128 floor roof wall\n", "level.txt:1: box is empty across"},
      {"room 0 0 128 128 64 64 floor roof wall\n", "level.txt:1: box floor 64 is not below its ceiling 64"},
      {"light 1 2 3 0 100\n", "level.txt:1: light radius 0 is not positive"},
      {"light 1 2 3 10 -5\n", "level.txt:1: light brightness -5 is negative"},
      {"spawn 1 2 3\n", "level.txt:1: unknown statement 'spawn'"},
      {"info_player_start 1 2 3\n", "level.txt:1: info_player_start needs X Y Z ANGLE"},
      {"@ROOM@@START@info_player_start 64 64 24 0\n",
       "level.txt:6: a second info_player_start (the first is on line 5)"},
      {"@ROOM@", "level.txt: no info_player_start"},
      {"", "level.txt: no room or corridor"},
      {"@ROOM@info_player_start 500 64 24 0\n", "level.txt:5: info_player_start lies outside every room"},
      {"@ROOM@@START@light 64 64 400 100 100\n", "level.txt:6: light lies outside every room"},
      {"texture odd odd.bmp\n@ROOM@@START@",
       "level.txt:4: texture 'odd': odd.bmp is 48 x 32 (each side must be a power of two"},
      {"texture big big.bmp\n@ROOM@@START@", "level.txt:4: texture 'big': big.bmp is 1024 x 16"},
      {"texture gone gone.bmp\n@ROOM@@START@",
       "level.txt:4: texture 'gone': gone.bmp is missing or not a readable BMP"},
  };
  WriteTexture("odd.bmp", 48, 32, 0, 0xFFFFFF);
  WriteTexture("big.bmp", 1024, 16, 0, 0xFFFFFF);
  for (const Refusal& c : cases) {
    std::string text = c.text;
    const bool usesRoom = text.find("@ROOM@") != std::string::npos;
    for (size_t at; (at = text.find("@ROOM@")) != std::string::npos;) text.replace(at, 6, room);
    for (size_t at; (at = text.find("@START@")) != std::string::npos;) text.replace(at, 7, start);
    // The fixture's textures come first where the case has a room (its lines then count from 4).
    if (usesRoom) text = std::string(TEXTURES) + text;
    std::string error;
    EXPECT_FALSE(Compile(text, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error;
  }
}

// Boxes join where they overlap or share a face; one that no chain of joins
// links to the start's box is an unreachable room, which the tool warns of.
TEST_F(MapcTest, BoxesTheStartCannotReachAreWarnedAbout) {
  const struct {
    const char* boxes;
    std::vector<int32_t> unreachable;
  } cases[] = {
      {"room 0 0 128 128 0 128 floor roof wall\nroom 128 0 256 128 0 128 floor roof wall\n", {}},  // a face
      {"room 0 0 128 128 0 128 floor roof wall\nroom 64 64 200 200 0 128 floor roof wall\n", {}},  // overlap
      {"room 0 0 128 128 0 128 floor roof wall\nroom 128 128 256 256 0 128 floor roof wall\n",
       {1}},  // an edge
      {"room 0 0 128 128 0 128 floor roof wall\nroom 300 0 400 128 0 128 floor roof wall\n"
       "corridor 400 0 500 64 0 64 floor roof wall\n",
       {1, 2}},  // a group of its own
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.boxes);
    Level level;
    std::string error;
    ASSERT_TRUE(ParseLevel(std::string(TEXTURES) + c.boxes + "info_player_start 64 64 24 0\n", "level.txt",
                           &level, &error))
        << error;
    EXPECT_EQ(UnreachableBoxes(level), c.unreachable);
  }
  const std::string tool = std::string(VELMORA_BINARY_DIR) + "/tools/mapc/mapc";
  std::ofstream("apart.txt") << TEXTURES << cases[3].boxes << "info_player_start 64 64 24 0\n";
  ASSERT_EQ(std::system((tool + " apart.txt apart.bsp > out.txt 2> error.txt").c_str()), 0);
  std::ifstream in("error.txt");
  const std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(
      message,
      "mapc: apart.txt:5: warning: this box joins no box the player start can reach: an unreachable room\n"
      "mapc: apart.txt:6: warning: this box joins no box the player start can reach: an unreachable room\n");
  std::ifstream out("out.txt");
  const std::string line((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
  EXPECT_EQ(line.rfind("mapc: wrote apart.bsp: ", 0), 0u) << line;
}

// The tool itself: a refused description names the file and line on standard
// error, fails, and leaves the map written before untouched.
TEST_F(MapcTest, RefusedLevelLeavesTheMapInPlace) {
  const std::string tool = std::string(VELMORA_BINARY_DIR) + "/tools/mapc/mapc";
  std::ofstream("good.txt") << TEXTURES << LEVELS[0].boxes;
  ASSERT_EQ(std::system((tool + " good.txt out.bsp > /dev/null").c_str()), 0);
  std::vector<unsigned char> before, after;
  ASSERT_TRUE(ReadBytes("out.bsp", &before));
  EXPECT_TRUE(std::filesystem::exists("palette.lmp"));
  std::ofstream("bad.txt") << TEXTURES << "room 0 0 128 128 0 128 floor roof nowhere\n";
  EXPECT_NE(std::system((tool + " bad.txt out.bsp 2> error.txt").c_str()), 0);
  std::ifstream in("error.txt");
  const std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(message, "mapc: bad.txt:4: texture 'nowhere' is not defined (a texture line must come first)\n");
  ASSERT_TRUE(ReadBytes("out.bsp", &after));
  EXPECT_EQ(before, after);
  EXPECT_FALSE(std::filesystem::exists("out.bsp.part"));
}

}  // namespace
