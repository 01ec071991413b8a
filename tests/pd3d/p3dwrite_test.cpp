// p3dwrite's description reader and OBJ import, read back by the engine.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

#include "description.h"
#include "pd3d_fixture.h"
#include "shapes.h"

namespace {

// Tests write a description, let ReadDescription turn it into a P3dOutFile, and then either
// compare that structure or pass it to Load to see what the engine makes of it.
class P3dWriteTest : public Pd3dFixture {
 protected:
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before a reader opens it.
  static void Text(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

  // Without an error pointer a failed read fails the test. With one, the message is handed back
  // instead, and an empty string means that the read succeeded. Every call overwrites d.txt, the
  // name that the expected messages begin with.
  static P3dOutFile Describe(const std::string& text, std::string* error = nullptr) {
    Text("d.txt", text);
    P3dOutFile file;
    std::string message;
    const bool ok = ReadDescription("d.txt", "", &file, &message);
    if (error)
      *error = ok ? "" : message;
    else
      EXPECT_TRUE(ok) << message;
    return file;
  }
};

TEST_F(P3dWriteTest, EveryKindRoundTripsThroughTheLoader) {
  StartEngine();
  WriteFlatBmp("stone.bmp", 32, 16, 0x333333);
  // Later objects refer to earlier ones by index, counted from 0 in file order. "shadowlink 0 3"
  // has the model at 0 as target and the shadow at 3 as link, and "bump 0" works on the same
  // model.
  const P3dOutFile file = Describe(
      "material m stone second stone flags 0x1000\n"
      "object model\n  cube 10 m\n  key 0 0 0 0 0 0 0\n  key 1 2 3 0 0 0 10\nend\n"
      "object sun 1 2 3 1 200\n"
      "object particle 2 30 0 1 0 0 0 1\n"
      "object shadow 0 0 0 0 0 0 0 0.5 0\n"
      "object shadowlink 0 3\n"
      "object bump 0\n"
      "object zshadow 0 0 0 0 0 0 1\n");
  pd3d_object set{};
  ASSERT_EQ(Load(set, file), 1);
  ASSERT_EQ(ObjectCount(set), 7);
  const int kinds[7] = {KIND_MODEL,       KIND_SUN,  KIND_PARTICLE, KIND_SHADOW,
                        KIND_SHADOW_LINK, KIND_BUMP, KIND_ZSHADOW};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(set.objects[i].kind, kinds[i]);
  const Mesh& cube = MeshAt(set, 0);
  // A cube has 4 vertices for each of its 6 sides, not 8 shared ones, and 2 triangles a side: 24
  // and 12.
  EXPECT_EQ(cube.vertexCount, 24);
  EXPECT_EQ(cube.faceCount, 12);
  EXPECT_EQ(cube.faces[0].flags, 0x1000u);
  EXPECT_EQ(cube.faces[0].texture, FindTexture("stone"));
  EXPECT_EQ(set.objects[0].keyCount, 2);
  // The component is the first index and the key the second, so keys[2][1] is the z of the second
  // key line. That line's last number, 10, is the duration.
  EXPECT_EQ(set.objects[0].keys[2][1], 3.0f);
  EXPECT_EQ(set.objects[0].durations[1], 10.0f);
  EXPECT_EQ(static_cast<SunData*>(set.objects[1].data)->strength, 200u);
  const ParticleSystem& particles = *static_cast<ParticleSystem*>(set.objects[2].data);
  // The statement gives kind, count, source and direction in that order: "2 30 0 1 0 0 0 1" has
  // source (0, 1, 0) and direction (0, 0, 1).
  EXPECT_EQ(particles.kind, 2);
  EXPECT_EQ(particles.count, 30);
  EXPECT_EQ(particles.source[1], 1.0f);
  EXPECT_EQ(particles.direction[2], 1.0f);
  EXPECT_EQ(particles.colourRamp[255], 0xDC7832u);  // set up by the loader
  const BumpData& bump = *static_cast<BumpData*>(set.objects[5].data);
  EXPECT_EQ(bump.width, 32);  // "stone" is texture and height map
  EXPECT_EQ(bump.height, 16);
  EXPECT_EQ(FreeSet(&set), 1);
  Pd3dShutdown();
}

TEST_F(P3dWriteTest, ObjFacesAreTriangulatedIntoTexels) {
  // A single face with four corners, whose last point has z = 2 and v = 0.25, so that mirroring
  // and flipping both leave a trace in the results.
  Text("q.obj",
       "mtllib q.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 2\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 0.25\n"
       "usemtl rock\nf 1/1 2/2 3/3 4/4\n");
  Text("q.mtl", "newmtl rock\nmap_Kd rock.bmp\n");
  // No rock.bmp is written, so the size comes from the texture line: 64 wide and 32 high.
  const P3dOutFile file = Describe("texture rock 64 32\nobject model\n  obj q.obj\nend\n");
  ASSERT_EQ(file.objects.size(), 1u);
  const P3dOutObject& o = file.objects[0];
  ASSERT_EQ(o.faces.size(), 2u);
  // Vertices are a flat array of three floats each, so index 11 = 3 * 3 + 2 is the z of the fourth
  // vertex.
  EXPECT_EQ(o.vertices[11], -2.0f);  // z mirrored into the engine's left-handed space
  // The quad is cut as a fan from its first corner: the second triangle takes corners 0, 2 and 3.
  const P3dOutFace& second = o.faces[1];
  EXPECT_EQ(second.vertex[0], 0);
  EXPECT_EQ(second.vertex[1], 2);
  EXPECT_EQ(second.vertex[2], 3);
  // The name goes from usemtl through newmtl to map_Kd and loses its .bmp extension on the way.
  EXPECT_EQ(second.texture, "rock");
  EXPECT_EQ(second.row[1], 0.0f);      // v = 1: top row
  EXPECT_EQ(second.column[1], 64.0f);  // u = 1: right edge
  EXPECT_EQ(second.row[2], 24.0f);     // (1 - 0.25) x 32
}

TEST_F(P3dWriteTest, MistakesNameTheLine) {
  // "stone" has a size that can be read, "broken" has a file too short for a BMP header, and
  // "nosuch" has no file at all. The cases below depend on these three states.
  WriteFlatBmp("stone.bmp", 16, 16, 0x333333);
  std::ofstream("broken.bmp") << "BM not really";
  const struct {
    const char* description;
    const char* error;
  } cases[] = {
      {"version 0x200\nobject model\n  cone 3 m\nend\n", "d.txt:3: unknown statement 'cone' in object model"},
      {"material m nosuch\nobject model\n  cube 1 m\nend\n",
       "d.txt:3: size of texture 'nosuch' unknown (no .bmp, .BMP or .JPG, no texture line)"},
      {"material m broken\nobject model\n  cube 1 m\nend\n",
       "d.txt:3: texture 'broken' cannot be read (broken.bmp: shorter than a BMP header)"},
      {"object model\n", "d.txt:1: object model without end"},
      // Words the statement does not take are not ignored.
      {"material m stone\nobject model\n  cube 3 m flags 4\nend\n", "d.txt:3: bad arguments to 'cube'"},
      {"object sun 1 2 3 1 200 9\n", "d.txt:1: bad arguments to object sun"},
      {"material m stone flags 0xZZ\n", "d.txt:1: bad flags value '0xZZ'"},
      {"version 0x200x\n", "d.txt:1: version must be 0x100 or 0x200"},
      // References the engine's loader would refuse.
      {"\nobject shadow 0 0 0 1 1 1 0 1 5\n", "d.txt:2: shadow target 5 is no object of this file"},
      {"object shadowlink 0 0\n", "d.txt:1: shadow link 0 names no shadow object"},
      {"object sun 0 0 0 0 0\nobject shadow 0 0 0 0 0 0 5 1 0\n", "d.txt:2: shadow mode 5 is not 0 to 4"},
      {"object shadow 0 0 0 0 0 0 1 1 1\nobject shadowlink 0 0\n",
       "d.txt:2: shadow link target 0 is no model"},
      {"object sun 0 0 0 0 0\nobject bump 0\n", "d.txt:2: bump target 0 is no earlier model with faces"},
      {"texture hm 32 32\nmaterial m stone second hm\nobject model\n  cube 3 m\nend\nobject bump 0\n",
       "d.txt:6: bump target 0: texture 'stone' is 16x16, its height map 'hm' 32x32"},
      {"object particle 12 10 0 0 0 0 0 0\n", "d.txt:1: particle kind 12 is none of 0 to 11"},
      {"object particle 0 -1 0 0 0 0 0 0\n", "d.txt:1: particle count -1 is negative"},
      {"object particle 0 10 0 0 0 0 0\n", "d.txt:1: bad arguments to object particle"},
      {"material m stone\nobject model\n  parent 1\n  cube 3 m\nend\nobject model\n  parent 0\nend\n",
       "d.txt:2: parent 1 is no object of this file or leads back to this one"},
      // Short lines of more faces than the show's heap can load, refused before they are built.
      {"material m stone\nobject model\n  sphere 1 30000 30000 m\nend\n",
       "d.txt:3: sphere would bring the set to 1800000000 faces: the show's 20 MB heap holds at most 285714"},
      {"material m stone\nobject model\n  grid 1 1 300 250 m\nend\nobject model\n  torus 2 1 300 250 "
       "m\nend\n",
       "d.txt:6: torus would bring the set to 300000 faces: the show's 20 MB heap holds at most 285714"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    std::string error;
    Describe(c.description, &error);
    // If a faulty description were accepted, error would be empty and this comparison would fail.
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(P3dWriteTest, ObjMistakesNameTheFileAndLine) {
  Text("tri.mtl", "newmtl long\nmap_Kd averyverylongtexturename.bmp\n");
  const std::string mesh = "mtllib tri.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\n";
  const struct {
    const char* faces;
    const char* error;
  } cases[] = {
      {"usemtl long\nf 1/-2 2/1 3/1\n", "tri.obj:7: bad face corner '1/-2'"},
      {"usemtl long\nf 1/x 2/1 3/1\n", "tri.obj:7: bad face corner '1/x'"},
      {"f 1 2 3\n", "d.txt:2: tri.obj has faces before any usemtl: they have no material"},
      {"usemtl long\nf 1 2 3\n",
       "tri.mtl:2: texture name 'averyverylongtexturename' is longer than 14 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faces);
    Text("tri.obj", mesh + c.faces);
    std::string error;
    Describe("object model\n  obj tri.obj\nend\n", &error);
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  // A file that cannot be opened is reported by its own name, without a line.
  Describe("object model\n  obj gone.obj\nend\n", &error);
  EXPECT_EQ(error, "gone.obj: cannot open");
  // The tri.obj of the last case stays in place and still asks for material "long", which this
  // library no longer defines. The map_Kd error is expected all the same, so the library's texture
  // names are checked before that. The extension's case matters: .JPG is taken, .jpg is refused.
  Text("tri.mtl", "newmtl wood\nmap_Kd wood.jpg\n");
  Describe("object model\n  obj tri.obj\nend\n", &error);
  EXPECT_EQ(
      error,
      "tri.mtl:2: map_Kd 'wood.jpg' of material 'wood': the engine loads textures named .bmp, .BMP or .JPG "
      "only");
}

// The engine loads a texture named wood from wood.bmp, wood.BMP or wood.JPG;
// p3dwrite takes the size from the same files.
TEST_F(P3dWriteTest, JpegTextureSizesAreRead) {
  const std::filesystem::path jpeg =
      std::filesystem::path(VELMORA_TESTDATA_DIR) / "img" / "jpeg_baseline_64.jpg";
  if (!std::filesystem::exists(jpeg)) GTEST_SKIP() << "no test data";
  // The copy gets the extension in capitals, the one JPEG spelling that is looked for.
  std::filesystem::copy_file(jpeg, "wood.JPG");
  WriteFlatBmp("rock.BMP", 32, 16, 0x333333);
  // There are no texture lines, so both sizes must come from the image files. A grid of 1 x 1
  // cells gives two faces: 0 and 1 belong to wood, 2 and 3 to rock.
  const P3dOutFile file =
      Describe("material w wood\nmaterial r rock\nobject model\n  grid 1 1 1 1 w\n  grid 1 1 1 1 r\nend\n");
  ASSERT_EQ(file.objects[0].faces.size(), 4u);
  EXPECT_EQ(file.objects[0].faces[0].row[0], 64.0f);     // v = 0: the bottom row of 64
  EXPECT_EQ(file.objects[0].faces[2].column[1], 32.0f);  // u = 1: the right edge of 32
}

TEST_F(P3dWriteTest, SidesTheEngineCannotDrawAreWarnedAbout) {
  WriteFlatBmp("odd.bmp", 100, 64, 0x333333);
  testing::internal::CaptureStderr();
  // "big" breaks the upper limit and is warned about though no material uses it. "odd" fails
  // because 100 is no power of two, and two cubes using it bring one warning. Describe is called
  // without an error pointer, so the warnings must not make the read fail.
  Describe("texture big 8192 8\nmaterial m odd\nobject model\n  cube 1 m\n  cube 2 m\nend\n");
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "p3dwrite: warning: texture 'big' is 8192x8; the engine draws only sides that are powers of two from 4 "
      "to 4096 and shows the standard texture instead\n"
      "p3dwrite: warning: texture 'odd' is 100x64; the engine draws only sides that are powers of two from 4 "
      "to 4096 and shows the standard texture instead\n");
}

TEST_F(P3dWriteTest, CommandLine) {
  // The pair holds the tool's exit code and the text it printed.
  const auto run = [](const std::string& arguments) { return RunTool("p3dwrite", arguments); };
  const auto help = run("--help");
  EXPECT_EQ(help.first, 0);
  EXPECT_NE(help.second.find("object shadowlink TARGET LINK"), std::string::npos);
  EXPECT_EQ(run("--camera c.cam 1 2 x 4 5 6"),
            std::make_pair(1, std::string("p3dwrite: --camera: 'x' is not a number\n")));
  // A bad number must not leave a partly written camera file behind.
  EXPECT_FALSE(std::filesystem::exists("c.cam"));
  EXPECT_EQ(run("--bogus a b"),
            std::make_pair(1, std::string("p3dwrite: unknown option '--bogus' (see --help)\n")));
  EXPECT_EQ(run("").first, 1);
  // Negative numbers, exponents and a missing leading zero are valid here, and "-1e-1" must not be
  // taken for an option.
  EXPECT_EQ(run("--camera c.cam 1 2 3 0.5 -1e-1 .25").first, 0);
  // Six numbers of 4 bytes each, with no header.
  EXPECT_EQ(std::filesystem::file_size("c.cam"), 24u);
  WriteFlatBmp("stone.bmp", 16, 16, 0x333333);
  Text("d.txt", "material m stone\nobject model\n  cube 1 m\nend\n");
  EXPECT_EQ(run("d.txt o.p3d"),
            std::make_pair(0, std::string("p3dwrite: wrote o.p3d: 1 object (1 model), 12 faces, 0 keys\n")));
}

}  // namespace

namespace {

TEST_F(P3dWriteTest, VersionOneCarriesFlagsAsANamePrefix) {
  StartEngine();
  WriteFlatBmp("stone.bmp", 16, 16, 0x333333);
  const P3dOutFile file =
      Describe("version 0x100\nmaterial m stone flags 4\nobject model\n  grid 10 10 1 1 m\nend\n");
  // The flags travel as one byte in front of the texture name. The hex escape ends at the "s",
  // which is no hex digit, so the string is that byte followed by "stone".
  EXPECT_EQ(file.objects[0].faces[0].texture, "\x94stone");
  pd3d_object set{};
  ASSERT_EQ(Load(set, file), 1);
  // The loader takes the prefix off again: the flags are back in their field and the texture is
  // found under its plain name.
  EXPECT_EQ(MeshAt(set, 0).faces[1].flags, 4u);
  EXPECT_EQ(MeshAt(set, 0).faces[1].texture, FindTexture("stone"));
  EXPECT_EQ(FreeSet(&set), 1);
  std::string error;
  Describe("version 0x100\nobject sun 0 0 0 0 0\n", &error);
  // This error concerns the file as a whole, so it carries no line number.
  EXPECT_EQ(error, "d.txt: version 0x100 holds only models without keys");
  Pd3dShutdown();
}

}  // namespace

namespace {

// A closed shape has every edge in exactly two triangles, once in each
// direction: no crack, no seam of doubled vertices (whose vertex normals
// would not meet), one winding.
TEST(ShapeTest, SphereAndTorusAreClosedSurfaces) {
  for (const ShapeMesh& shape : {MakeSphere(10, 12, 7), MakeTorus(10, 3, 9, 5)}) {
    std::map<std::pair<int32_t, int32_t>, int> edges;
    // Edges are counted by direction, so (a, b) and (b, a) are separate entries. A count of 1 for
    // both means two triangles that run along the edge in opposite directions; a flipped triangle
    // would raise one count to 2.
    for (const ShapeMesh::Triangle& t : shape.triangles)
      for (int k = 0; k < 3; ++k) ++edges[{t.vertex[k], t.vertex[(k + 1) % 3]}];
    for (const auto& [edge, count] : edges) {
      EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
      EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
    }
  }
  // 12 points on each of the 6 inner rings plus 2 poles make 74 vertices, or 222 floats. The torus
  // has 9 * 5 = 45 vertices, or 135 floats. Doubled vertices along a seam would raise these sizes.
  EXPECT_EQ(MakeSphere(10, 12, 7).vertices.size(), (12u * 6 + 2) * 3);
  EXPECT_EQ(MakeTorus(10, 3, 9, 5).vertices.size(), 9u * 5 * 3);
}

}  // namespace
