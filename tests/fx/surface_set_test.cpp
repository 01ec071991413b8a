// Sets built in memory for the surface effects: their layout, the shared
// back set, the grid faces and one wave step on a small field.

#include <gtest/gtest.h>

#include <vector>

#include "core/stackheap.h"
#include "fx/surface_set.h"
#include "pd3d/pd3d.h"

namespace {

class SurfaceSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StackHeapReset();
    StackHeapInit(STACK_HEAP_SIZE, true);
  }
};

TEST_F(SurfaceSetTest, OneModelWithItsArraysAndABackSetSharingThem) {
  const int32_t blocks = StackHeapUsedCount();
  pd3d_object front{}, back{};
  ASSERT_EQ(CreateSurfaceSet(&front, SurfaceSize{9, 8}), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(front.header), 4), "PD3D");
  EXPECT_EQ(HeaderWord(front, 4), 0x200u);
  EXPECT_EQ(ObjectCount(front), 1);
  EXPECT_EQ(front.objects[0].kind, KIND_MODEL);
  EXPECT_EQ(front.objects[0].keyCount, 0);
  EXPECT_EQ(front.objects[0].linkWord, NO_PARENT_LINK);
  Mesh& mesh = SurfaceMesh(front);
  EXPECT_EQ(mesh.vertexCount, 9);
  EXPECT_EQ(mesh.faceCount, 8);
  for (int i = 0; i < 27; ++i) ASSERT_EQ(mesh.normals[i], 0.0f);

  ASSERT_EQ(CreateSharedSurfaceSet(&back, front, 5), 1);
  const Mesh& other = SurfaceMesh(back);
  EXPECT_EQ(other.vertices, mesh.vertices);
  EXPECT_EQ(other.cameraVertices, mesh.cameraVertices);
  EXPECT_EQ(other.normals, mesh.normals);
  EXPECT_EQ(other.vertexCount, 9);
  EXPECT_EQ(other.faceCount, 5);
  EXPECT_NE(other.faces, mesh.faces);
  FreeSharedSurfaceSet(&back);
  EXPECT_EQ(back.objects, nullptr);
  FreeSurfaceSet(&front);
  EXPECT_EQ(front.objects, nullptr);
  EXPECT_EQ(StackHeapUsedCount(), blocks);

  // Sizes no block can hold are refused with nothing kept.
  EXPECT_EQ(CreateSurfaceSet(&front, SurfaceSize{200000000, 1}), 0);
  EXPECT_EQ(CreateSurfaceSet(&front, SurfaceSize{4, -1}), 0);
  EXPECT_EQ(front.objects, nullptr);
  EXPECT_EQ(StackHeapUsedCount(), blocks);
}

TEST_F(SurfaceSetTest, GridFacesInCellOrder) {
  pd3d_object set{};
  ASSERT_EQ(CreateSurfaceSet(&set, SurfaceSize{9, GridFaceCount(3)}), 1);
  Mesh& mesh = SurfaceMesh(set);
  SetGridFaces(mesh, 3, GridLook{4, 5, 0x1001, 2.0f, 3.0f});
  const int32_t expected[8][3] = {{0, 1, 3}, {3, 1, 4}, {1, 2, 4}, {4, 2, 5},
                                  {3, 4, 6}, {6, 4, 7}, {4, 5, 7}, {7, 5, 8}};
  for (int f = 0; f < 8; ++f) {
    for (int v = 0; v < 3; ++v) EXPECT_EQ(mesh.faces[f].vertexIndex[v], expected[f][v]) << f;
    EXPECT_EQ(mesh.faces[f].texture, 4);
    EXPECT_EQ(mesh.faces[f].secondTexture, 5);
    EXPECT_EQ(mesh.faces[f].flags, 0x1001u);
  }
  // Cell (row 1, column 0): rows from the column steps, columns from the row steps.
  EXPECT_EQ(std::vector<float>(mesh.faces[4].row, mesh.faces[4].row + 3), (std::vector<float>{0, 2, 0}));
  EXPECT_EQ(std::vector<float>(mesh.faces[4].column, mesh.faces[4].column + 3),
            (std::vector<float>{3, 3, 6}));
  EXPECT_EQ(std::vector<float>(mesh.faces[5].row, mesh.faces[5].row + 3), (std::vector<float>{0, 2, 2}));
  EXPECT_EQ(std::vector<float>(mesh.faces[5].column, mesh.faces[5].column + 3),
            (std::vector<float>{6, 3, 6}));
  FreeSurfaceSet(&set);
}

// A 3 x 3 field with one raised vertex: each velocity gains its neighbours'
// heights less its own; the mesh gets the height before it moves.
TEST(WaveStep, NeighboursDisplacementAndBorder) {
  struct Case {
    int raised;
    bool holdBorder;
    std::vector<float> velocity;  // after the step, before damping
  };
  const Case cases[] = {
      {0, false, {-2, 1, 0, 1, 0, 0, 0, 0, 0}},  // a corner has two neighbours
      {4, false, {0, 1, 0, 1, -4, 1, 0, 1, 0}},  // the centre four
      {4, true, {0, 1, 0, 1, -4, 1, 0, 1, 0}},   // the border's heights are 0 anyway
      {1, true, {1, -3, 1, 0, 1, 0, 0, 0, 0}},   // held: the raised border vertex drops to 0 at once
  };
  for (const Case& c : cases) {
    std::vector<WavePoint> field(9);
    field[static_cast<size_t>(c.raised)].height = 1.0f;
    std::vector<float> vertices(27, 7.0f);
    WaveStep(field.data(), 3, c.holdBorder, WaveDisplacement{vertices.data(), 2, 10.0f});
    for (int i = 0; i < 9; ++i) {
      const float before = i == c.raised && !(c.holdBorder && i != 4) ? 1.0f : 0.0f;
      const float v = c.velocity[static_cast<size_t>(i)];
      EXPECT_FLOAT_EQ(vertices[static_cast<size_t>(3 * i + 2)], before + 10.0f) << c.raised << " " << i;
      EXPECT_EQ(vertices[static_cast<size_t>(3 * i)], 7.0f);
      EXPECT_FLOAT_EQ(field[static_cast<size_t>(i)].height, before + v * 0.02f) << c.raised << " " << i;
      EXPECT_FLOAT_EQ(field[static_cast<size_t>(i)].velocity, v * 0.997f) << c.raised << " " << i;
    }
  }
}

}  // namespace
