// The metaball mesh: the marching-cubes tables against their defining
// properties, and the surface walk on balls placed by hand.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <utility>

#include "pd3d/blob.h"
#include "pd3d/blob_tables.h"
#include "pd3d/matrix.h"
#include "script_fixture.h"

namespace {

// A face is given as four corner numbers. Each corner that is an end of the edge counts once, so 2
// means that both ends, and with them the whole edge, lie in the face.
bool EdgeOnFace(int e, const int8_t* face) {
  int hits = 0;
  for (int m = 0; m < 4; ++m) hits += BLOB_EDGES[e].from == face[m] || BLOB_EDGES[e].to == face[m];
  return hits == 2;
}

// Tells whether a triangle side between points on edges a and b runs within a face of the cube.
// Such a side is on the border to the neighbouring cube, whose triangles continue the surface
// there.
bool SideInOneFace(int a, int b) {
  for (const auto& face : BLOB_CUBE_FACES)
    if (EdgeOnFace(a, face) && EdgeOnFace(b, face)) return true;
  return false;
}

TEST(BlobTables, EdgeMasksMarkExactlyTheEdgesWhoseCornersDiffer) {
  for (int config = 0; config < 256; ++config)
    for (int e = 0; e < 12; ++e) {
      // The shift binds tighter than the '&', so this picks one corner's bit from config and
      // compares it with that of the edge's other end.
      const bool differ = (config >> BLOB_EDGES[e].from & 1) != (config >> BLOB_EDGES[e].to & 1);
      EXPECT_EQ((BLOB_TABLES.edgeMask[config] >> e & 1) != 0, differ) << "config " << config << " edge " << e;
    }
  EXPECT_EQ(BLOB_TABLES.edgeMask[0], 0x0);
  // Bits 0, 3 and 8 are the edges that meet in corner 0. For config 3 the masks of corners 0 and 1
  // combine to 0x109 ^ 0x203 = 0x30a: edge 0 drops out because both its ends are now inside.
  EXPECT_EQ(BLOB_TABLES.edgeMask[1], 0x109);
  EXPECT_EQ(BLOB_TABLES.edgeMask[2], 0x203);
  EXPECT_EQ(BLOB_TABLES.edgeMask[3], 0x30a);
}

TEST(BlobTables, EdgesJoinTheCornersTheyName) {
  for (const BlobEdge& e : BLOB_EDGES) {
    for (int a = 0; a < 3; ++a) {
      // An edge runs from its lower to its upper corner, one step along its axis and none along
      // the other two. Reversed ends would give -1 here.
      EXPECT_EQ(BLOB_CORNERS[e.to][a] - BLOB_CORNERS[e.from][a], a == e.axis ? 1 : 0);
      EXPECT_EQ(e.owner[a], BLOB_CORNERS[e.from][a]);  // the slot belongs to the lower end
    }
  }
}

TEST(BlobTables, RowsAreClosedSurfacesOverTheMarkedEdges) {
  for (int config = 0; config < 256; ++config) {
    const int8_t* row = BLOB_TABLES.triangles[config];
    int n = 0;
    while (n < BLOB_ROW_SIZE && row[n] >= 0) ++n;
    // Readers of a row stop at the first negative entry, so a row without one would send them on
    // into the next.
    ASSERT_LT(n, BLOB_ROW_SIZE) << config;  // ended by -1
    ASSERT_EQ(n % 3, 0) << config;
    uint16_t used = 0;
    std::map<std::pair<int, int>, int> sides;
    for (int t = 0; t < n; t += 3) {
      for (int c = 0; c < 3; ++c) {
        const int a = row[t + c], b = row[t + (c + 1) % 3];
        ASSERT_TRUE(BLOB_TABLES.edgeMask[config] >> a & 1) << "config " << config << " uses edge " << a;
        EXPECT_NE(a, b) << config;
        used = static_cast<uint16_t>(used | 1u << a);
        // The pair is sorted so that the two triangles sharing a side, which run along it in
        // opposite directions, count under one key.
        ++sides[{std::min(a, b), std::max(a, b)}];
      }
    }
    EXPECT_EQ(used, BLOB_TABLES.edgeMask[config]) << "config " << config << " leaves a crossed edge out";
    // Sides inside the cube need two triangles or the surface has a hole. Sides in a face are left
    // out, since their partner may belong to the next cube.
    for (const auto& [side, count] : sides)
      if (!SideInOneFace(side.first, side.second)) {
        EXPECT_EQ(count, 2) << "config " << config << " side " << side.first << "-" << side.second;
      }
  }
}

TEST(BlobTables, KnownRows) {
  // Configs 1 and 254 cross the same three edges with inside and outside exchanged, so their
  // triangles run in opposite directions: 0, 8, 3 against 0, 3, 8. Configs 0 and 255 cross
  // nothing.
  const std::vector<std::pair<int, std::vector<int>>> rows = {
      {0, {}}, {1, {0, 8, 3}}, {2, {0, 1, 9}}, {254, {0, 3, 8}}, {255, {}}};
  for (const auto& [config, expected] : rows) {
    std::vector<int> got;
    for (int n = 0; BLOB_TABLES.triangles[config][n] >= 0; ++n)
      got.push_back(BLOB_TABLES.triangles[config][n]);
    EXPECT_EQ(got, expected) << config;
  }
}

class BlobTest : public ScriptFixture {
 protected:
  // Starts zeroed, so that TearDown can tell from `objects` whether there is a mesh to free.
  pd3d_object set{};

  void SetUp() override {
    ScriptFixture::SetUp();
    StartScript(320, 240);
    // The view is set before any update because the mesh also has camera-space positions, which
    // the test of the normals reads.
    BuildViewMatrix(0, 0, -100, 0, 0, 0);
  }

  // A blob around the origin with cells of 2 units and clock speed 1. Returns what CreateBlobMesh
  // does: 1 for success, 0 for a refusal.
  int Create(int32_t kind = 0) {
    return CreateBlobMesh(&set, BlobSettings{{0, 0, 0}, "none.bmp", "none.bmp", kind, 2.0f, 1.0f});
  }

  // Ball n held at grid position (x, y, z) at every clock value.
  static void Place(int n, float x, float y, float z) {
    const float at[3] = {x, y, z};
    // With the first value 0 the clock has no influence, and a quarter turn gives a sine of 1. The
    // ball then stays at 16 + 10 times the third value; for 16.3 that value is 0.03.
    for (int a = 0; a < 3; ++a) blobState.balls[n][a] = BallPath{0.0f, 1.5707964f, (at[a] - 16.0f) / 10.0f};
  }

  // Gives the balls the listed positions in turn. With two positions, balls 0, 2 and 4 share the
  // first and 1 and 3 the second. The list must not be empty, since its size is the divisor.
  static void PlaceAll(const std::vector<std::array<float, 3>>& where) {
    for (int n = 0; n < BLOB_BALLS; ++n) {
      const auto& p = where[static_cast<size_t>(n) % where.size()];
      Place(n, p[0], p[1], p[2]);
    }
  }

  // Valid only between a successful creation and FreeBlobMesh.
  Mesh& M() { return *static_cast<Mesh*>(set.objects[0].data); }

  // The grid edges whose two ends lie on either side of the threshold, found
  // by looking at every one.
  static int CrossedGridEdges() {
    int n = 0;
    for (int i = 0; i < BLOB_GRID; ++i)
      for (int j = 0; j < BLOB_GRID; ++j)
        for (int k = 0; k < BLOB_GRID; ++k) {
          const bool in = FieldAt(i, j, k) > BLOB_THRESHOLD;
          // Each grid edge is looked at from its lower end only, so none is counted twice; the
          // bound leaves out edges that would leave the grid.
          if (i + 1 < BLOB_GRID) n += in != (FieldAt(i + 1, j, k) > BLOB_THRESHOLD);
          if (j + 1 < BLOB_GRID) n += in != (FieldAt(i, j + 1, k) > BLOB_THRESHOLD);
          if (k + 1 < BLOB_GRID) n += in != (FieldAt(i, j, k + 1) > BLOB_THRESHOLD);
        }
    return n;
  }

  // Every side of the mesh shared by exactly two faces, and the number of
  // pieces the faces form.
  int ClosedPieces() {
    Mesh& mesh = M();
    std::map<std::pair<int, int>, int> sides;
    // Joins vertices into groups: every vertex starts as its own root, and each face side links
    // the roots of its two ends. Vertices connected by faces end up under one root.
    std::vector<int> parent(static_cast<size_t>(mesh.vertexCount));
    std::iota(parent.begin(), parent.end(), 0);
    const auto root = [&](int v) {
      while (parent[static_cast<size_t>(v)] != v) v = parent[static_cast<size_t>(v)];
      return v;
    };
    for (int f = 0; f < mesh.faceCount; ++f)
      for (int c = 0; c < 3; ++c) {
        const int a = mesh.faces[f].vertexIndex[c], b = mesh.faces[f].vertexIndex[(c + 1) % 3];
        EXPECT_GE(a, 0);
        EXPECT_LT(a, mesh.vertexCount);
        ++sides[{std::min(a, b), std::max(a, b)}];
        parent[static_cast<size_t>(root(a))] = root(b);
      }
    // A count of 1 means a hole, and more than 2 means that surfaces touch or a face was built
    // twice.
    for (const auto& [side, count] : sides) EXPECT_EQ(count, 2) << side.first << "-" << side.second;
    std::set<int> roots;
    // Goes over the vertices rather than the faces, so a vertex that no face uses counts as an
    // extra piece and is noticed.
    for (int v = 0; v < mesh.vertexCount; ++v) roots.insert(root(v));
    return static_cast<int>(roots.size());
  }

  void TearDown() override {
    // Tests that free the blob themselves or see its creation fail leave no objects behind. The
    // rest is freed before the fixture ends what the mesh was made in.
    if (set.objects) FreeBlobMesh(&set);
    ScriptFixture::TearDown();
  }
};

TEST_F(BlobTest, OneBallGivesOneClosedSurfaceWithEachEdgeVertexOnce) {
  ASSERT_EQ(Create(), 1);
  PlaceAll({{16.3f, 15.6f, 16.1f}});  // five balls on one spot
  UpdateBlobMesh(&set);
  ASSERT_GT(M().faceCount, 0);
  EXPECT_EQ(ClosedPieces(), 1);
  // Field of five coinciding balls: 0.2 at distance 5, about 2.5 cells of 2 units.
  const float radius = std::sqrt(5.0f / BLOB_THRESHOLD) * 2.0f;
  for (int v = 0; v < M().vertexCount; ++v) {
    const float* p = M().vertices + 3 * v;
    // Object space is (grid - 16) * 2, so the ball at 16.3, 15.6, 16.1 sits at 0.6, -0.8, 0.2.
    const float d[3] = {p[0] - 0.3f * 2.0f, p[1] + 0.4f * 2.0f, p[2] - 0.1f * 2.0f};
    EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), radius, 0.6f) << v;
  }
  // Grid values count as computed only if their stamp equals the current frame number, and an
  // update leaves that number one past the stamps it wrote.
  blobState.frame -= 1;  // look at the grid of the update just made
  // One vertex for each crossed grid edge: more would mean that neighbouring cubes made their own
  // copies, fewer that the walk missed part of the surface.
  EXPECT_EQ(M().vertexCount, CrossedGridEdges());
}

// The walk visits every cube the surface passes through and no cube wholly
// outside; wholly inside cubes it reaches give nothing and end the walk there.
TEST_F(BlobTest, WalkVisitsTheSurfaceCubesOnly) {
  ASSERT_EQ(Create(), 1);
  PlaceAll({{16.3f, 15.6f, 16.1f}, {20.2f, 14.1f, 17.5f}});
  UpdateBlobMesh(&set);
  blobState.frame -= 1;
  int surface = 0, surfaceVisited = 0, outsideVisited = 0, insideVisited = 0;
  // 32 grid points along an axis have 31 cubes between them, numbered 0 to 30.
  for (int i = 0; i <= 30; ++i)
    for (int j = 0; j <= 30; ++j)
      for (int k = 0; k <= 30; ++k) {
        float values[8];
        const int32_t config = CubeConfig(i, j, k, values);
        // Cubes are stamped under i * 1024 + j * 32 + k; cube (1, 2, 3) is entry 1091. A stamp
        // equal to the stepped-back frame means that the last update came through here.
        const bool visited = blobState.cubeStamps[i * 1024 + j * 32 + k] == blobState.frame;
        const bool crossed = config != 0 && config != 255;
        surface += crossed;
        surfaceVisited += crossed && visited;
        outsideVisited += config == 0 && visited;
        insideVisited += config == 255 && visited;
      }
  EXPECT_GT(surface, 0);
  // Together with the next check this pins the walk from both sides: no crossed cube is missed,
  // and no time goes into empty ones.
  EXPECT_EQ(surfaceVisited, surface);
  EXPECT_EQ(outsideVisited, 0);
  EXPECT_GT(insideVisited, 0);
  EXPECT_TRUE(BLOB_TABLES.edgeMask[0] == 0 && BLOB_TABLES.edgeMask[255] == 0);
}

TEST_F(BlobTest, NearBallsMergeAndFarBallsStayApart) {
  ASSERT_EQ(Create(), 1);
  // The two groups are 4.3 cells apart here, close enough for their fields to add up to one
  // surface. Further down they are 16.3 apart and each keeps its own.
  PlaceAll({{13.2f, 16.1f, 16.2f}, {17.5f, 16.1f, 16.2f}});
  UpdateBlobMesh(&set);
  EXPECT_EQ(ClosedPieces(), 1);
  blobState.frame -= 1;
  EXPECT_EQ(M().vertexCount, CrossedGridEdges());
  // Puts the number back before the next update, which would otherwise run under the same frame
  // and take the grid values of the old ball positions for its own.
  blobState.frame += 1;

  PlaceAll({{8.2f, 16.1f, 16.2f}, {24.5f, 16.1f, 16.2f}});
  UpdateBlobMesh(&set);
  EXPECT_EQ(ClosedPieces(), 2);
  blobState.frame -= 1;
  EXPECT_EQ(M().vertexCount, CrossedGridEdges());
}

TEST_F(BlobTest, BallsOnGridPointsAndAtTheGridsEdgeStayInside) {
  ASSERT_EQ(Create(), 1);
  const std::vector<std::vector<std::array<float, 3>>> cases = {
      {{16.0f, 16.0f, 16.0f}},                        // on a grid point: the field is held finite
      {{0.5f, 16.0f, 16.0f}, {30.9f, 30.9f, 30.9f}},  // surfaces cut by the grid's sides
      {{22.5f, 0.2f, 30.9f}}};
  for (const auto& where : cases) {
    PlaceAll(where);
    UpdateBlobMesh(&set);
    ASSERT_GT(M().vertexCount, 0) << where[0][0];
    // Runs over single floats, three per vertex. Closedness is not tested here, because a surface
    // cut by the grid's side is open.
    for (int v = 0; v < 3 * M().vertexCount; ++v) {
      ASSERT_TRUE(std::isfinite(M().vertices[v]));
      ASSERT_TRUE(std::isfinite(M().normals[v]));
    }
    for (int f = 0; f < M().faceCount; ++f)
      for (int c = 0; c < 3; ++c) {
        ASSERT_LT(M().faces[f].vertexIndex[c], M().vertexCount);
        ASSERT_TRUE(std::isfinite(M().faces[f].row[c]) && std::isfinite(M().faces[f].column[c]));
      }
  }
  // Balls whose cube lies past the last one the seed looks at give nothing.
  PlaceAll({{31.0f, 31.0f, 31.0f}});
  UpdateBlobMesh(&set);
  EXPECT_EQ(M().vertexCount, 0);
  EXPECT_EQ(M().faceCount, 0);
}

// Heap memory holding stamps equal to the first frame numbers must not pass
// for values computed: the grid is cleared when it is made.
TEST_F(BlobTest, StaleHeapContentsAreNotTakenForComputedValues) {
  const int32_t bytes = 4 * 1024 * 1024;
  auto* stale = static_cast<int32_t*>(pmalloc(bytes));
  ASSERT_NE(stale, nullptr);
  // Alternates between the current frame number and the next one, so the leftovers hold stamps
  // that would match in either case.
  for (int32_t i = 0; i < bytes / 4; ++i) stale[i] = blobState.frame + i % 2;
  // Given back before Create, so that the grid can be placed in this prepared memory.
  pfree(stale);
  ASSERT_EQ(Create(), 1);
  PlaceAll({{14.3f, 15.6f, 16.1f}});
  UpdateBlobMesh(&set);
  EXPECT_EQ(ClosedPieces(), 1);
  blobState.frame -= 1;
  EXPECT_EQ(M().vertexCount, CrossedGridEdges());
}

// A walk that may not go deeper leaves cubes for other paths; what it builds
// stays consistent.
TEST_F(BlobTest, ShallowStackCutsTheWalkShortSafely) {
  ASSERT_EQ(Create(), 1);
  PlaceAll({{16.3f, 15.6f, 16.1f}});
  UpdateBlobMesh(&set);
  // The face count without a tightened limit, against which the shortened walks are measured.
  const int32_t full = M().faceCount;
  for (int32_t levels : {1, 3, 40}) {
    blobState.stackLimit = levels;
    UpdateBlobMesh(&set);
    EXPECT_GT(M().faceCount, 0) << levels;
    EXPECT_LE(M().faceCount, full) << levels;
    for (int f = 0; f < M().faceCount; ++f)
      for (int c = 0; c < 3; ++c) ASSERT_LT(M().faces[f].vertexIndex[c], M().vertexCount);
  }
  // The loop would also pass if the limit had no effect; a strictly smaller count at depth 1 shows
  // that it works.
  blobState.stackLimit = 1;
  UpdateBlobMesh(&set);
  EXPECT_LT(M().faceCount, full);
}

// Texture coordinates projected from the object-space positions: row
// 400 x / (z + 200), column 400 y / (z + 200), and 0 where z + 200 is 0.
TEST_F(BlobTest, TextureCoordinatesFromThePositions) {
  // The centre at z = -200 puts the grid plane k = 16 exactly where the divisor z + 200 is 0. The
  // uneven x and y centre makes a mix-up of row and column, or of grid and object space, show.
  ASSERT_EQ(CreateBlobMesh(&set, BlobSettings{{3, -2, -200}, "none.bmp", "none.bmp", 1, 2.0f, 1.0f}), 1);
  PlaceAll({{16.3f, 15.6f, 16.1f}});
  UpdateBlobMesh(&set);
  int onThePole = 0;
  for (int f = 0; f < M().faceCount; ++f)
    for (int c = 0; c < 3; ++c) {
      const Face& face = M().faces[f];
      const float* p = M().vertices + 3 * face.vertexIndex[c];
      if (p[2] + 200.0f == 0.0f) {
        ++onThePole;
        EXPECT_EQ(face.row[c], 0.0f);
        EXPECT_EQ(face.column[c], 0.0f);
      } else {
        // At x = 5 and z = -196, for example, the row is 400 * 5 / 4 = 500.
        EXPECT_FLOAT_EQ(face.row[c], 400 * p[0] / (p[2] + 200)) << f;
        EXPECT_FLOAT_EQ(face.column[c], 400 * p[1] / (p[2] + 200)) << f;
      }
    }
  EXPECT_GT(onThePole, 0);  // vertices on the grid plane k = 16 lie at z = -200
}

TEST_F(BlobTest, NormalsPointFromTheSurfaceToTheBall) {
  ASSERT_EQ(Create(), 1);
  PlaceAll({{16.3f, 15.6f, 16.1f}});
  UpdateBlobMesh(&set);
  // Ball 0 can stand for the others because they are all on one spot.
  const float* c = blobState.ballCamera[0];
  for (int v = 0; v < M().vertexCount; ++v) {
    const float* p = M().cameraVertices + 3 * v;
    const float* n = M().normals + 3 * v;
    const float d[3] = {c[0] - p[0], c[1] - p[1], c[2] - p[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The product with the unit direction to the ball is 1 only if the normal has length 1 and
    // points inward; an outward normal would give -1.
    EXPECT_NEAR(n[0] * d[0] / length + n[1] * d[1] / length + n[2] * d[2] / length, 1.0f, 1e-3f) << v;
  }
}

TEST_F(BlobTest, BuilderStopsAtItsLimitsAndRingsOnceForEach) {
  ASSERT_EQ(Create(), 1);
  PlaceAll({{8.2f, 8.1f, 8.2f}, {24.5f, 8.1f, 16.2f}, {16.5f, 24.1f, 24.2f}});
  UpdateBlobMesh(&set);
  // What the full surface needs. The limits below are set from these counts, so they are sure to
  // be reached whatever the table constants are.
  const int32_t vertices = M().vertexCount, faces = M().faceCount;
  struct Case {
    int32_t vertexLimit, faceLimit;
    const char* output;
  };
  // Limits equal to the need must stay silent: reaching one is allowed, only going past it rings.
  // The last case passes both limits and expects two rings, one for each however many items are
  // dropped.
  const Case cases[] = {{vertices, faces, ""},
                        {vertices / 2, BLOB_MAX_FACES, "\a\n"},
                        {BLOB_MAX_VERTICES, faces / 3, "\a\n"},
                        {vertices / 2, faces / 4, "\a\n\a\n"}};
  for (const Case& k : cases) {
    blobState.vertexLimit = k.vertexLimit;
    blobState.faceLimit = k.faceLimit;
    testing::internal::CaptureStdout();
    UpdateBlobMesh(&set);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), k.output) << k.vertexLimit << " " << k.faceLimit;
    EXPECT_LE(M().vertexCount, k.vertexLimit);
    EXPECT_LE(M().faceCount, k.faceLimit);
    EXPECT_GT(M().faceCount, 0);
    // A face whose vertex was refused must not be kept with an index past the end of the list.
    for (int f = 0; f < M().faceCount; ++f)
      for (int c = 0; c < 3; ++c) ASSERT_LT(M().faces[f].vertexIndex[c], M().vertexCount);
  }
}

TEST_F(BlobTest, FaceKindsAndRefusals) {
  // Indexed by the kind, from 0 to 3.
  const uint32_t flags[] = {0x1804, 0x1A00, 0x180C, 0x2800};
  for (int32_t kind = 0; kind < 4; ++kind) {
    ASSERT_EQ(Create(kind), 1);
    // The flags are there right after creation, without an update. The step of 499 samples faces
    // over the whole array, not just the first ones.
    for (int f = 0; f < BLOB_MAX_FACES; f += 499) EXPECT_EQ(M().faces[f].flags, flags[kind]);
    FreeBlobMesh(&set);
  }
  // Taken after the last blob was freed, so anything a refused kind leaves behind shows as a
  // difference.
  const int32_t used = StackHeapUsedCount(), slots = pd3dState.textureCount;
  for (int32_t kind : {4, -1}) {
    EXPECT_EQ(Create(kind), 0);
    EXPECT_EQ(StackHeapUsedCount(), used);
    EXPECT_EQ(pd3dState.textureCount, slots);
  }
}

TEST_F(BlobTest, FailedCreationGivesBackWhatItTook) {
  WriteFlatBmp("skin.bmp", 64, 64, 0x804020);
  // Find how much the heap still has, then leave too little at two points.
  int32_t low = 0, high = STACK_HEAP_SIZE;
  // Halves the range between a size that could be allocated (low) and one taken to be too large
  // (high), until they are within 4096 bytes. Each probe is freed at once, so the search leaves
  // the heap as it was.
  while (high - low > 4096) {
    const int32_t mid = low + (high - low) / 2;
    void* probe = pmalloc(mid);
    if (probe) {
      pfree(probe);
      low = mid;
    } else {
      high = mid;
    }
  }
  seen.clear();
  for (int32_t leave : {600000, 1300000}) {
    // Takes nearly everything, so that about `leave` bytes remain. The two amounts let creation
    // fail at different depths, with different things to give back.
    void* filler = pmalloc(low - leave);
    ASSERT_NE(filler, nullptr);
    // Counted with the filler in place, so the comparison covers only what CreateBlobMesh took.
    const int32_t used = StackHeapUsedCount(), slots = pd3dState.textureCount;
    EXPECT_EQ(CreateBlobMesh(&set, BlobSettings{{0, 0, 0}, "skin.bmp", "skin.bmp", 0, 1.0f, 1.0f}), 0)
        << leave;
    EXPECT_EQ(StackHeapUsedCount(), used) << leave;
    EXPECT_EQ(pd3dState.textureCount, slots) << leave;
    EXPECT_EQ(blobState.fieldValues, nullptr);
    EXPECT_EQ(set.objects, nullptr);
    pfree(filler);
  }
  seen.clear();
  ASSERT_EQ(CreateBlobMesh(&set, BlobSettings{{0, 0, 0}, "skin.bmp", "skin.bmp", 0, 1.0f, 1.0f}), 1);
  const int32_t texture = M().faces[0].texture;
  ASSERT_GT(texture, 2);
  // Both texture names are the same file, yet the blob holds a single reference, so one release in
  // FreeBlobMesh is enough to drop the pixels.
  EXPECT_EQ(pd3dState.textures[texture].references, 1);
  FreeBlobMesh(&set);
  EXPECT_EQ(pd3dState.textures[texture].pixels, nullptr);  // its one reference released
}

TEST_F(BlobTest, ClockRunsOnAcrossBlobs) {
  ASSERT_EQ(Create(), 1);
  for (int i = 0; i < 7; ++i) AdvanceBlobTime();
  EXPECT_FLOAT_EQ(blobState.clock, 7 * 0.02f);
  FreeBlobMesh(&set);
  ASSERT_EQ(CreateBlobMesh(&set, BlobSettings{{0, 0, 0}, "a.bmp", "b.bmp", 0, 1.0f, 3.0f}), 1);
  // Creating a blob must not reset the clock: it still shows the 0.14 reached by the first one.
  EXPECT_FLOAT_EQ(blobState.clock, 7 * 0.02f);
  AdvanceBlobTime();
  // The clock moves by 0.02 times the speed of the current blob, here 3.
  EXPECT_FLOAT_EQ(blobState.clock, 7 * 0.02f + 0.06f);
  for (const auto& ball : blobState.balls)
    for (const BallPath& p : ball) {
      EXPECT_GE(p.phase, 0.0f);
      EXPECT_LT(p.phase, 0.7f);
      // At 16 + 10 times the amplitude, a value below 0.7 keeps a ball under grid position 23,
      // well within the 32 points.
      EXPECT_LT(p.amplitude, 0.7f);
    }
}

}  // namespace
