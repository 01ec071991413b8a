// The frame pipeline: matrices, projection, the passes of DrawSet and the
// per-face decisions.

#include <cmath>

#include "pd3d/matrix.h"
#include "pd3d/pipeline.h"
#include "pd3d/viewport.h"
#include "pd3d_fixture.h"

namespace {

constexpr int W = 320, H = 240;
constexpr uint32_t BACKGROUND = 0x404040;

class PipelineTest : public Pd3dFixture {
 protected:
  std::vector<uint32_t> frame = std::vector<uint32_t>(W * H, BACKGROUND);
  pd3d_object set{};

  void SetUp() override {
    Pd3dFixture::SetUp();
    WriteFlatBmp("white.bmp", 16, 16, 0xFFFFFF);
    WriteFlatBmp("dot.bmp", 4, 4, 0x102030);
    StartEngine(W, H);
  }
  void TearDown() override {
    FreeSet(&set);
    Pd3dShutdown();
    Pd3dFixture::TearDown();
  }

  void Render(const P3dOutFile& file) {
    ASSERT_EQ(Load(set, file), 1);
    DrawFromOrigin(frame.data(), set);
  }

  uint32_t At(int x, int y) const { return frame[static_cast<size_t>(y) * W + x]; }
  int ChangedPixels() const {
    int n = 0;
    for (uint32_t p : frame) n += p != BACKGROUND;
    return n;
  }
};

// A triangle around screen point (cx, cy) relative to the centre, at depth 20.
P3dOutObject TriangleAt(float cx, float cy, uint32_t flags, const char* texture = "white") {
  P3dOutObject o = Pd3dFixture::Triangle(texture, flags);
  for (size_t i = 0; i < o.vertices.size(); i += 3) {
    o.vertices[i] = o.vertices[i] * 0.5f + cx / 8.0f;
    o.vertices[i + 1] = o.vertices[i + 1] * 0.5f - cy / 8.0f;
  }
  return o;
}

// One object with a face left of the centre (face 0) and one right of it.
P3dOutObject TwoFaces(uint32_t leftFlags, uint32_t rightFlags) {
  P3dOutObject o = TriangleAt(-60, 0, leftFlags);
  const P3dOutObject right = TriangleAt(60, 0, rightFlags);
  const int32_t base = static_cast<int32_t>(o.vertices.size() / 3);
  o.vertices.insert(o.vertices.end(), right.vertices.begin(), right.vertices.end());
  P3dOutFace second = right.faces[0];
  for (int32_t& v : second.vertex) v += base;
  o.faces.push_back(second);
  return o;
}

P3dOutObject SpriteModel(std::vector<float> vertices, uint32_t flags = 0x200000) {
  P3dOutObject o = Pd3dFixture::Triangle("dot", flags);
  o.vertices = std::move(vertices);
  o.faces[0].vertex[0] = o.faces[0].vertex[1] = o.faces[0].vertex[2] = 0;
  return o;
}

TEST_F(PipelineTest, ViewMatrixTranslatesThenTurns) {
  BuildViewMatrix(0, 0, 10, 0, 1.5707964f, 0);
  const float p[3] = {1, 0, 0};
  float q[3];
  TransformPoint(q, p);
  EXPECT_NEAR(q[0], 10.0f, 1e-5f);
  EXPECT_NEAR(q[1], 0.0f, 1e-5f);
  EXPECT_NEAR(q[2], -1.0f, 1e-5f);
}

// Quarter turns about two axes, or a turn and a move, land a point in
// different places for each order of the factors.
struct MatrixOrderCase {
  const char* name;
  float view[6];  // BuildViewMatrix
  bool object;    // then ObjectTransform with the six values below
  float motion[6];
  float point[3], expected[3];
};

constexpr float QUARTER = 1.5707964f;
const MatrixOrderCase MATRIX_ORDER_CASES[] = {
    {"view_turns_about_y_before_x", {0, 0, 0, QUARTER, QUARTER, 0}, false, {}, {1, 0, 0}, {0, 1, 0}},
    {"view_turns_about_x_before_z", {0, 0, 0, QUARTER, 0, QUARTER}, false, {}, {0, 0, 1}, {1, 0, 0}},
    {"object_turns_about_y_before_z",
     {0, 0, 0, 0, 0, 0},
     true,
     {0, 0, 0, 0, QUARTER, QUARTER},
     {0, 0, 1},
     {0, 1, 0}},
    {"object_turns_about_z_before_x",
     {0, 0, 0, 0, 0, 0},
     true,
     {0, 0, 0, QUARTER, 0, QUARTER},
     {1, 0, 0},
     {0, 0, 1}},
    {"object_turns_then_moves", {0, 0, 0, 0, 0, 0}, true, {5, 0, 0, 0, QUARTER, 0}, {0, 0, 1}, {6, 0, 0}},
    {"object_motion_before_the_view",
     {0, 0, 10, 0, 0, 0},
     true,
     {0, 0, 0, 0, QUARTER, 0},
     {0, 0, 1},
     {1, 0, 10}},
};

TEST_F(PipelineTest, MatrixFactorsApplyInTheirOrder) {
  for (const MatrixOrderCase& c : MATRIX_ORDER_CASES) {
    BuildViewMatrix(c.view[0], c.view[1], c.view[2], c.view[3], c.view[4], c.view[5]);
    if (c.object)
      ObjectTransform(c.motion[0], c.motion[1], c.motion[2], c.motion[3], c.motion[4], c.motion[5]);
    float q[3];
    TransformPoint(q, c.point);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(q[k], c.expected[k], 1e-5f) << c.name << " " << k;
  }
}

TEST_F(PipelineTest, InverseObjectTransformUndoesTheObjectTransform) {
  BuildViewMatrix(1, 2, 3, 0.1f, 0.2f, 0.3f);
  const Matrix before = pd3dState.viewMatrix;
  ObjectTransform(4, 5, 6, 0.7f, -0.4f, 1.1f);
  InverseObjectTransform(-4, -5, -6, -0.7f, 0.4f, -1.1f);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(pd3dState.viewMatrix.m[i][j], before.m[i][j], 1e-5f);
  const Matrix saved = pd3dState.viewMatrix;
  SaveMatrix();
  BuildViewMatrix(0, 0, 0, 0, 0, 0);
  RestoreMatrix();
  EXPECT_EQ(pd3dState.viewMatrix.m[3][0], saved.m[3][0]);
}

TEST_F(PipelineTest, SpriteLandsWhereTheProjectionPutsIt) {
  // x F / z + width/2 = 10 x 160 / 20 + 160 = 240; the 4-texel sprite is scaled by 8.
  Render(FileOf({SpriteModel({10, 0, 20})}));
  EXPECT_EQ(At(224, 120), 0x506070u);
  EXPECT_EQ(At(255, 104), 0x506070u);
  EXPECT_EQ(At(223, 120), BACKGROUND);
  EXPECT_EQ(At(256, 120), BACKGROUND);
  EXPECT_EQ(ChangedPixels(), 32 * 32);
}

TEST_F(PipelineTest, NinetyDegreeFieldOfViewReachesTheRightBorder) {
  // (z, 0, z) projects to column width: only the sprite's left half is inside.
  Render(FileOf({SpriteModel({20, 0, 20})}));
  EXPECT_EQ(At(319, 120), 0x506070u);
  EXPECT_EQ(At(303, 120), BACKGROUND);
  EXPECT_EQ(ChangedPixels(), 16 * 32);
}

TEST_F(PipelineTest, SpritesNeedDepthAboveTheNearPlane) {
  Render(FileOf({SpriteModel({0, 0, 5.0f, 0, 0, 4.0f})}));
  EXPECT_EQ(ChangedPixels(), 0);
}

TEST_F(PipelineTest, SpritesHiddenByNearerDepth) {
  ASSERT_EQ(Load(set, FileOf({SpriteModel({0, 0, 20})})), 1);
  BuildViewMatrix(0, 0, 0, 0, 0, 0);
  int16_t* depth = raster.target.zBuffer;
  for (int i = 0; i < W * H; ++i) depth[i] = 0x7FFF;
  TransformSet(&set);
  DrawSet(frame.data(), &set);
  EXPECT_EQ(ChangedPixels(), 0);
}

TEST_F(PipelineTest, PlainFaceIsDrawnWithItsTexture) {
  Render(FileOf({TriangleAt(0, 0, 0)}));
  EXPECT_EQ(At(160, 120), 0xFFFFFFu);
  EXPECT_GT(ChangedPixels(), 100);
}

TEST_F(PipelineTest, BackFacesAreNotDrawn) {
  P3dOutObject o = TriangleAt(0, 0, 0);
  std::swap(o.faces[0].vertex[1], o.faces[0].vertex[2]);
  Render(FileOf({o}));
  EXPECT_EQ(ChangedPixels(), 0);
}

TEST_F(PipelineTest, ObjectWithBit3IsOnlyBlendedInTheOverlayPass) {
  // Face 0 blends 50 % (bit 3); face 1 has no bit 3 and is drawn by no pass.
  Render(FileOf({TwoFaces(0x8, 0)}));
  EXPECT_EQ(At(100, 120), 0x9F9F9Fu);
  EXPECT_EQ(At(220, 120), BACKGROUND);
}

TEST_F(PipelineTest, Bit3OnALaterFaceOnlyIsNeverDrawn) {
  Render(FileOf({TwoFaces(0, 0x8)}));
  EXPECT_EQ(At(100, 120), 0xFFFFFFu);
  EXPECT_EQ(At(220, 120), BACKGROUND);
}

TEST_F(PipelineTest, ObjectsThatNoPassDraws) {
  // Bit 20 (z-shadow receivers), bit 15 (hidden face), bit 16 (bump target), bit 1 on face 0.
  for (uint32_t flags : {0x100000u, 0x8000u, 0x10000u, 0x2u}) {
    FreeSet(&set);
    Render(FileOf({TriangleAt(0, 0, flags)}));
    EXPECT_EQ(ChangedPixels(), 0) << std::hex << flags;
  }
}

TEST_F(PipelineTest, TransformSetMovesModelsAndLightsAndLinksFollowTheirLight) {
  P3dOutObject shadow;
  shadow.kind = KIND_SHADOW;
  shadow.vectorA[0] = 1;
  shadow.vectorA[1] = 2;
  shadow.vectorA[2] = 3;
  P3dOutObject link;
  link.kind = KIND_SHADOW_LINK;
  link.link = 2;  // a light later in the table
  P3dOutObject model = TriangleAt(0, 0, 0);
  ASSERT_EQ(Load(set, FileOf({model, link, shadow})), 1);
  BuildViewMatrix(0, 0, 10, 0, 0, 0);
  TransformSet(&set);
  const float* moved = MeshAt(set, 0).cameraVertices;
  const float* rest = MeshAt(set, 0).vertices;
  for (int c = 0; c < 9; ++c) EXPECT_FLOAT_EQ(moved[c], rest[c] + (c % 3 == 2 ? 10.0f : 0.0f)) << c;
  const ShadowData& light = *static_cast<ShadowData*>(set.objects[2].data);
  const ShadowLinkData& follower = *static_cast<ShadowLinkData*>(set.objects[1].data);
  const float camera[3] = {1, 2, 13}, world[3] = {1, 2, 3};
  for (int c = 0; c < 3; ++c) {
    EXPECT_FLOAT_EQ(light.cameraPosition[c], camera[c]);
    EXPECT_FLOAT_EQ(light.position[c], world[c]);
    EXPECT_FLOAT_EQ(follower.position[c], world[c]);
  }
}

TEST_F(PipelineTest, ObjectOfAKindOutsideTheTableIsLeftAlone) {
  ASSERT_EQ(Load(set, FileOf({TriangleAt(0, 0, 0)})), 1);
  set.objects[0].kind = 9;
  BuildViewMatrix(0, 0, 0, 0, 0, 0);
  TransformSet(&set);
  DrawSet(frame.data(), &set);
  StepSet(&set, 0.0f, false);
  EXPECT_EQ(ChangedPixels(), 0);
  set.objects[0].kind = KIND_MODEL;
}

TEST_F(PipelineTest, AddOverlaySaturates) {
  Render(FileOf({TriangleAt(0, 0, 0x40000)}));
  EXPECT_EQ(At(160, 120), 0xFFFFFFu);
}

TEST_F(PipelineTest, FacePairAtTheLastFaceIsASingleFace) {
  // A pair face with bit 3 is blended by DrawModel with flags 0x8.
  Render(FileOf({TriangleAt(0, 0, 0x48)}));
  EXPECT_EQ(At(160, 120), 0x9F9F9Fu);
}

TEST_F(PipelineTest, EnvironmentMappedFaceTakesItsTexelsFromTheNormals) {
  WriteBmp("ramp.bmp", 16, 16, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 16 + y * 4096); });
  // Facing the viewer, every normal is (0, 0, +-1): texel (row 8, column 8).
  Render(FileOf({TriangleAt(0, 0, 0x4, "ramp")}));
  EXPECT_EQ(At(160, 120), 8u * 16 + 8u * 4096);
}

TEST_F(PipelineTest, VertexNormalsAreUnitAndAreaWeighted) {
  ASSERT_EQ(Load(set, FileOf({TriangleAt(0, 0, 0)})), 1);
  BuildViewMatrix(0, 0, 0, 0, 0, 0);
  TransformSet(&set);
  Mesh& mesh = MeshAt(set, 0);
  ComputeVertexNormals(mesh);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(mesh.normals[i * 3], 0.0f, 1e-6f);
    EXPECT_NEAR(mesh.normals[i * 3 + 1], 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(mesh.normals[i * 3 + 2]), 1.0f, 1e-6f);
  }
}

struct TwoTextureCase {
  const char* name;
  uint32_t flags;
  bool colourMap;  // a 24-bit BMP of 0x010203, else an 8-bit BMP of index 0x10 (grey palette)
  int32_t side;
  uint32_t centre;  // over the first texture 0x102030
};

// How gtest names the case in test lists (instead of its bytes).
void PrintTo(const TwoTextureCase& c, std::ostream* os) { *os << c.name; }

const TwoTextureCase TWO_TEXTURE_CASES[] = {
    {"add_map_byte", 0x200, false, 128, 0x203040},
    {"sub_map_byte", 0x4200, false, 128, 0x001020},
    {"grey_bytes_of_a_colour_map", 0x200, true, 128, 0x122232},
    {"add_map_texel", 0x20200, true, 128, 0x112233},
    {"sub_map_texel", 0x80200, true, 128, 0x0F1E2D},
    {"map_too_small_for_the_fillers", 0x200, false, 16, 0x102030},
    {"palette_colours_of_an_8_bit_map_for_texels", 0x20200, false, 128, 0x203040},
};

class TwoTextureTest : public PipelineTest, public ::testing::WithParamInterface<TwoTextureCase> {};

TEST_P(TwoTextureTest, CombinesTheMapByItsMode) {
  const TwoTextureCase& c = GetParam();
  if (c.colourMap)
    WriteFlatBmp("map.bmp", c.side, c.side, 0x010203);
  else
    WriteMap("map.bmp", c.side, c.side, 0x10);
  P3dOutObject o = TriangleAt(0, 0, c.flags);
  o.faces[0].texture = "dot";
  o.faces[0].second = "map";
  Render(FileOf({o}));
  EXPECT_EQ(At(160, 120), c.centre);
}

INSTANTIATE_TEST_SUITE_P(Modes, TwoTextureTest, ::testing::ValuesIn(TWO_TEXTURE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PipelineTest, MapNamedAsAFirstTextureIsDrawnAsTheStandardTexture) {
  // Face 0 loads "glow" as a map of bytes; face 1 names it as its colour texture.
  WriteMap("glow.bmp", 128, 128, 0x10);
  P3dOutObject o = TwoFaces(0, 0);
  o.faces[0].second = "glow";
  o.faces[1].texture = "glow";
  Render(FileOf({o}));
  const uint32_t drawn = At(220, 120);
  FreeSet(&set);
  o.faces[1].texture = "nothere";
  Render(FileOf({o}));
  EXPECT_EQ(drawn, At(220, 120));
}

TEST_F(PipelineTest, ReflectiveObjectBlackensTheFirstPixel) {
  Render(FileOf({TriangleAt(0, 0, 0x80)}));
  EXPECT_EQ(At(0, 0), 0u);
}

TEST_F(PipelineTest, FacePairMirrorsTheOtherModels) {
  // A mirror facing the viewer behind a triangle: the reflection runs through
  // the private depth buffer and the reflected faces are drawn or culled
  // without touching anything outside the frame.
  P3dOutObject mirror = TriangleAt(0, 0, 0x40);
  for (size_t i = 2; i < mirror.vertices.size(); i += 3) mirror.vertices[i] = 40;
  Render(FileOf({mirror, TriangleAt(40, 0, 0)}));
  EXPECT_EQ(CurrentDepthBuffer(), pd3dState.ownZBuffer);
  EXPECT_EQ(At(200, 120), 0xFFFFFFu);
}

TEST_F(PipelineTest, FacePairReflectionIsTestedAgainstItsOwnDepthBuffer) {
  // A mirror at z = 7 facing the viewer and, in front of it, a small triangle
  // turned towards the mirror (so not drawn itself). Its mirror image lies at
  // 14 - z. The private buffer holds 0x7F7F (32639) and the depth test is
  // signed, so only images between z = 8.0 and about 8.03 pass; nearer ones
  // have depths above 32767 that read as negative. The real z-buffer is
  // never written.
  P3dOutObject mirror = Pd3dFixture::Triangle("white", 0x40, 7.0f);
  for (float objectZ : {5.99f, 6.5f, 5.5f}) {
    P3dOutObject thing = Pd3dFixture::Triangle("white", 0, objectZ);
    thing.vertices = {0.3f, -0.2f, objectZ, 0.5f, 0.2f, objectZ, 0.7f, -0.2f, objectZ};
    FreeSet(&set);
    std::fill(frame.begin(), frame.end(), BACKGROUND);
    Render(FileOf({mirror, thing}));
    const bool imagePasses = objectZ == 5.99f;
    // The image's centre: x = 0.5 x 160 / (14 - z) right of the screen centre.
    const int x = 160 + static_cast<int>(0.5f * 160.0f / (14.0f - objectZ));
    EXPECT_EQ(At(x, 120), imagePasses ? 0xFFFFFFu : BACKGROUND) << objectZ;
    EXPECT_EQ(ChangedPixels() > 0, imagePasses) << objectZ;
    for (int i = 0; i < W * H; ++i) ASSERT_EQ(raster.target.zBuffer[i], 0) << objectZ;
  }
}

TEST_F(PipelineTest, RandomBelowRepeatsFromTheSameSeed) {
  std::vector<int32_t> first;
  for (int i = 0; i < 5; ++i) first.push_back(RandomBelow(1000));
  Pd3dStateReset();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(RandomBelow(1000), first[i]);
  EXPECT_EQ(RandomBelow(0), 0);
  for (int i = 0; i < 100; ++i) EXPECT_LT(RandomBelow(32768 * 2), 32768);
}

}  // namespace

namespace {

TEST_F(PipelineTest, SpritesFarOffOrNotANumberDrawNothing) {
  Render(FileOf({SpriteModel({1e30f, 0, 20, std::nanf(""), 0, 20, -1e30f, 1e30f, 20, 0, 0, std::nanf("")})}));
  EXPECT_EQ(ChangedPixels(), 0);
}

}  // namespace
