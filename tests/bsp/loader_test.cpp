// Loading world maps: the real maps of the test data, the loader's results and
// labels, the colour table, the texture rules, and a table of one-byte damages
// to real maps that the loader must refuse, naming the lump.

#include <cstdio>

#include "bsp/draw_bsp.h"
#include "bsp_fixture.h"
#include "pd3d/pd3d_state.h"

namespace {

// Feeds whole and altered maps to the loader and checks the result code, the printed text, the
// tables left in bspWorld and the heap. Messages come by two paths: printed text is caught in the
// output string, raised errors land in seen, and the tests tell them apart. Heap counts are taken
// before a load and compared after FreeBsp or after a failed load, which must clean up by itself.
// The palette is read from palette.lmp, so some tests replace or remove that file first.
class LoaderTest : public BspFixture {};

TEST_F(LoaderTest, GreenwoodLoadsWithItsMends) {
  const int32_t before = StackHeapUsedCount();
  std::vector<unsigned char> map = Bytes("LQ_greenwood.bsp");
  ASSERT_EQ(Load(map), BSP_LOADED);
  const BspWorld& w = bspWorld;
  EXPECT_EQ(w.faces.count, 3509);
  EXPECT_EQ(w.leaves.count, 925);
  EXPECT_EQ(w.textureCount, 25);
  ASSERT_NE(w.vislist, nullptr);

  // The texture whose data offset is -1 is a 16 x 16 checker with four mips.
  const TexPos& missing = w.tex_pos[24];
  ASSERT_EQ(missing.width, 16);
  ASSERT_EQ(missing.height, 16);
  for (int m = 0; m < 4; ++m) {
    ASSERT_NE(missing.mip[m], nullptr);
    const int side = 16 >> m;
    // Half a side along the row lies in the other colour, half a side along both axes in the first
    // again. For mip 1, with side 8, texel 0 is compared with 4 and with 4 * 8 + 4 = 36.
    EXPECT_NE(missing.mip[m][0], missing.mip[m][side / 2]) << "mip " << m;
    EXPECT_EQ(missing.mip[m][0], missing.mip[m][(side / 2) * side + side / 2]) << "mip " << m;
  }

  // Light bytes are inverted; faces without light data have no pointers.
  const int32_t lightAt = LumpOffset(map, LUMP_LIGHTING);
  int unlit = 0, negativeVis = 0;
  for (int32_t f = 0; f < w.faces.count; ++f) {
    const BspFace& face = w.faces[f];
    if (face.lightofs == -1) {
      ++unlit;
      EXPECT_EQ(w.face_lightmap[f], nullptr);
      EXPECT_EQ(w.face_oldlightmap[f], nullptr);
    } else {
      ASSERT_EQ(w.face_oldlightmap[f], w.oldlightmap + face.lightofs);
      // A file byte of 200 is held as 55, so lower levels are brighter, matching the rows of the
      // brightmap.
      EXPECT_EQ(*w.face_lightmap[f], 255 - map[static_cast<size_t>(lightAt + face.lightofs)]);
    }
  }
  // A negative visofs marks a leaf without a visibility row; leaf 0 is counted too.
  for (int32_t l = 0; l < w.leaves.count; ++l) negativeVis += w.leaves[l].visofs < 0;
  EXPECT_EQ(unlit, 385);
  EXPECT_EQ(negativeVis, 116);

  EXPECT_EQ(FreeBsp(), 1);
  EXPECT_EQ(StackHeapUsedCount(), before);
  EXPECT_TRUE(seen.empty());
}

TEST_F(LoaderTest, UnlitMapWithoutVisibilityLoadsAndFreesQuietly) {
  ASSERT_EQ(Load(Bytes("q1_cube.bsp")), BSP_LOADED);
  const BspWorld& w = bspWorld;
  EXPECT_EQ(w.lightmap, nullptr);
  EXPECT_EQ(w.vislist, nullptr);
  // Without visibility data the load itself marks the leaves visible, the solid leaf 0 included;
  // no draw is needed.
  for (int32_t l = 0; l < w.leaves.count; ++l) EXPECT_EQ(w.visible[l], 1) << "leaf " << l;
  EXPECT_EQ(FreeBsp(), 1);
  EXPECT_TRUE(seen.empty()) << seen.front();
}

TEST_F(LoaderTest, ResultCodes) {
  std::string output;
  EXPECT_EQ(ReadBspFile("absent.bsp"), BSP_NOT_FOUND);

  std::vector<unsigned char> map = Bytes("q1_cube.bsp");
  // 30 is 0x1E, one above the supported 0x1D.
  map[0] = 30;
  EXPECT_EQ(Load(map, &output), BSP_WRONG_VERSION);
  EXPECT_EQ(output, "Wrong file-version! Only 0x1D supported!\n");
  EXPECT_TRUE(seen.empty());

  // The palette is read before the version is looked at.
  std::filesystem::remove("palette.lmp");
  // The map still has its wrong version, so BSP_FAILED in place of BSP_WRONG_VERSION proves the
  // order.
  EXPECT_EQ(Load(map, &output), BSP_FAILED);
  EXPECT_TRUE(Reported("Error creating brightmap! Pal-file not found."))
      << (seen.empty() ? "" : seen.front());

  // A palette of fewer than 256 colours is refused, naming it.
  WriteFile("palette.lmp", std::vector<unsigned char>(700, 1));
  // 256 colours of 3 bytes need 768 bytes; 700 hold only 233 whole ones. This refusal is printed,
  // while the missing file above was raised.
  EXPECT_EQ(Load(Bytes("q1_cube.bsp"), &output), BSP_FAILED);
  EXPECT_NE(output.find("palette 'palette.lmp' is 700 bytes"), std::string::npos) << output;
}

TEST_F(LoaderTest, OutOfMemoryPartWayGivesBackWhatWasTaken) {
  const std::vector<unsigned char> map = Bytes("LQ_greenwood.bsp");
  // The cache, the store, the colour table and the file fit; the tables do not.
  void* filler = pmalloc(STACK_HEAP_SIZE - 6400000);
  ASSERT_NE(filler, nullptr);
  // Counted with the filler in place, so that equality after the failed load speaks for the
  // loader's blocks alone.
  const int32_t before = StackHeapUsedCount();
  std::string output;
  EXPECT_EQ(Load(map, &output), BSP_FAILED);
  EXPECT_FALSE(output.empty());  // the label of the step that failed
  EXPECT_TRUE(Reported("Error loading BSP! Out of mem."));
  EXPECT_EQ(StackHeapUsedCount(), before);
  EXPECT_EQ(bspWorld.loaded, 0);
  pfree(filler);
  // Drops the expected report, so that the last check covers only the second load, which must
  // succeed with nothing left over from the failed one.
  seen.clear();
  EXPECT_EQ(Load(map), BSP_LOADED);
  EXPECT_TRUE(seen.empty());
}

TEST_F(LoaderTest, BrightmapFromThePalette) {
  std::vector<unsigned char> palette = Bytes("palette.lmp");
  palette[0] = 10;
  palette[1] = 20;
  palette[2] = 30;
  palette[3] = palette[4] = palette[5] = 200;
  WriteFile("palette.lmp", palette);
  ASSERT_EQ(BuildBrightmap("palette.lmp"), 1);
  const uint32_t* b = bspWorld.brightmap;
  EXPECT_EQ(b[195 * 256], 0x000A141Eu);
  EXPECT_EQ(b[0], 0x00FFFFFFu);
  EXPECT_EQ(b[255 * 256], 0u);  // 10 - 115.8 and the rest clamp at 0
  EXPECT_EQ(b[100 * 256], (10u + 183) << 16 | (20u + 183) << 8 | (30u + 183));  // + 95 * 1.93 = 183.35

  // Quake's scale: the light byte 255 - level times the colour, 128 the colour itself.
  pfree(bspWorld.brightmap);
  SetBspLight(BspLight::QUAKE);
  ASSERT_EQ(BuildBrightmap("palette.lmp"), 1);
  b = bspWorld.brightmap;
  EXPECT_EQ(b[127 * 256], 0x000A141Eu);
  EXPECT_EQ(b[0], 0x0013273Bu);  // 255 / 128: 19, 39, 59
  EXPECT_EQ(b[255 * 256], 0u);
  EXPECT_EQ(b[191 * 256], 0x00050A0Fu);  // 64 / 128: 5, 10, 15
  EXPECT_EQ(b[1], 0x00FFFFFFu);          // 200 twice over clamps
}

TEST_F(LoaderTest, PlusTexturesAreEmpty) {
  std::vector<unsigned char> map = Bytes("q1_cube.bsp");
  const int32_t lump = LumpOffset(map, LUMP_TEXTURES);
  // The lump starts with a count and then one 4-byte offset per texture, so texture 1's stands at
  // 4 + 4 * 1 = 8. Offsets count from the lump's start, and a record begins with the texture's
  // name.
  const int32_t record = static_cast<int32_t>(LoadLe32(map.data() + lump + 8));  // texture 1
  map[static_cast<size_t>(lump + record)] = '+';
  ASSERT_EQ(Load(map), BSP_LOADED);
  const TexPos& t = bspWorld.tex_pos[1];
  EXPECT_EQ(t.width, 0);
  EXPECT_EQ(t.height, 0);
  for (int m = 0; m < 4; ++m) {
    EXPECT_EQ(t.mip[m], nullptr);
    EXPECT_EQ(t.filePos[m], -1);
  }
  // The neighbouring texture must be left as it was.
  EXPECT_NE(bspWorld.tex_pos[0].mip[0], nullptr);
}

TEST_F(LoaderTest, AThousandTexturesLoadAndOneMoreFails) {
  // 1000 is the last count accepted, so the pair tests both sides of the limit.
  for (const int count : {1000, 1001}) {
    SCOPED_TRACE(count);
    std::vector<unsigned char> lump(4 + 4 * static_cast<size_t>(count), 0xFF);  // every offset -1: checkers
    // Overwrites the first four 0xFF bytes with the count; the offsets after it stay -1, so the
    // lump needs no texture records.
    StoreLe32(lump.data(), static_cast<uint32_t>(count));
    std::string output;
    const int result = Load(WithLump(Bytes("q1_cube.bsp"), LUMP_TEXTURES, lump), &output);
    if (count == 1000) {
      EXPECT_EQ(result, BSP_LOADED) << output;
      EXPECT_EQ(bspWorld.textureCount, 1000);
      EXPECT_EQ(bspWorld.tex_pos[999].width, 16);
      FreeBsp();
    } else {
      EXPECT_EQ(result, BSP_FAILED);
      // Two lines are expected: the reason, then the label of the step that failed.
      EXPECT_EQ(output, "Too many textures!\nTexture-load error!\n");
    }
  }
}

// One byte of a real map changed; the load must refuse it with this text.
struct Damage {
  const char* map;
  int lump;        // -1: the byte is in the header
  int32_t offset;  // from the start of the lump (or of the file)
  // Must differ from the byte already there, or the test stops.
  unsigned char value;
  // Needs to be only a part of the printed line, so a row may leave out the end of a long message.
  const char* message;
};

// How gtest names the case in test lists (instead of its bytes).
void PrintTo(const Damage& c, std::ostream* os) {
  *os << c.map << " lump " << c.lump << " byte " << c.offset;
}

const Damage DAMAGES[] = {
    {"q1_cube.bsp", -1, 8 + 8 * LUMP_FACES + 3, 0x7F,
     "face lump (offset 920, length 2130706552) lies outside the file"},
    {"q1_cube.bsp", LUMP_FACES, 20 * 1 + 4, 30,
     "face 1: surfedges 30+4 outside the surfedge lump (24 entries)"},
    {"q1_cube.bsp", LUMP_FACES, 20 * 0 + 8, 40, "face 0: surfedges 0+40 outside the surfedge lump"},
    {"q1_cube.bsp", LUMP_SURFEDGES, 4 * 5, 0x40, "surfedge 5: edge 64 outside the edge lump (13 edges)"},
    {"q1_cube.bsp", LUMP_SURFEDGES, 4 * 9, 0x80, "surfedge 9: edge -128 outside the edge lump"},
    {"q1_cube.bsp", LUMP_EDGES, 4 * 4 + 2, 0x30, "edge 4: vertex 48 outside the vertex lump (8 vertices)"},
    {"q1_cube.bsp", LUMP_MARKSURFACES, 2 * 3, 9, "marksurface 3: face 9 outside the face lump (6 faces)"},
    {"q1_cube.bsp", LUMP_LEAVES, 28 * 2 + 20, 0x10, "leaf 2: marksurfaces 16+1 outside the marksurface lump"},
    {"q1_cube.bsp", LUMP_NODES, 24 * 1, 0x20, "node 1: plane 32 outside the plane lump"},
    {"q1_cube.bsp", LUMP_NODES, 24 * 2 + 4, 0x30, "node 2: child 48 outside the node lump"},
    {"q1_cube.bsp", LUMP_NODES, 24 * 4 + 6, 0x80, "node 4: child -128 outside"},
    {"q1_cube.bsp", LUMP_NODES, 24 * 3 + 6, 1, "node 3: child 1 is one of its own parents"},
    {"q1_cube.bsp", LUMP_TEXINFO, 40 * 2 + 32, 5,
     "texinfo 2: texture 5 outside the texture lump (2 textures)"},
    {"q1_cube.bsp", LUMP_MODELS, 36, 0x10, "model 0: head node 16 outside the node lump (6 nodes)"},
    {"q1_cube.bsp", LUMP_TEXTURES, 4 + 3, 0x40, "texture 0: its record at"},
    // The high byte 0x7F over an exponent whose low bit is set: an infinity.
    {"q1_cube.bsp", LUMP_VERTICES, 8 + 3, 0x7F, "vertex 0: coordinate nan is not a number within +-32768"},
    {"q1_cube.bsp", LUMP_VERTICES, 8 + 3, 0x7E,
     "vertex 0: coordinate 1.06338e+38 is not a number within +-32768"},
    {"q1_cube.bsp", LUMP_PLANES, 0 + 3, 0x7F, "plane 0: a value is not a finite number"},
    {"q1_cube.bsp", LUMP_TEXINFO, 4 + 3, 0x7F, "texinfo 0: a value is not a finite number"},
    {"q1_cube.bsp", LUMP_TEXTURES, 12 + 36 + 1, 0x7F, "texture 0 (64x64): mip 3 at"},
    {"LQ_greenwood.bsp", LUMP_LEAVES, 28 * 1 + 7, 0x7F, "leaf 1: visibility offset"},
    {"LQ_greenwood.bsp", LUMP_FACES, 20 * 0 + 19, 0x10, "face 0: light offset"},
};

// A face's plane or texinfo index outside its table reads entry 0: the map
// loads and draws (every quarter turn from inside the cube) without a report.
TEST_F(LoaderTest, FacePlaneAndTexinfoOutsideTheirTablesReadEntryZero) {
  std::vector<unsigned char> map = Bytes("q1_cube.bsp");
  const int32_t faces = LumpOffset(map, LUMP_FACES);
  map[static_cast<size_t>(faces + 20 * 2)] = 0x40;       // face 2: plane 64 of 6
  map[static_cast<size_t>(faces + 20 * 3 + 10)] = 9;     // face 3: texinfo 9 of 6
  map[static_cast<size_t>(faces + 20 * 4 + 11)] = 0x80;  // face 4: texinfo 32768 and above
  ASSERT_EQ(Load(map), BSP_LOADED);
  EXPECT_EQ(bspWorld.faces[2].planenum, 0);
  EXPECT_EQ(bspWorld.faces[3].texinfo, 0);
  EXPECT_EQ(bspWorld.faces[4].texinfo, 0);
  Pd3dStateReset();
  SetRasterViewport(320, 240);
  raster.projectionFactor = 160.0f;
  std::vector<uint32_t> frame(320 * 240);
  std::vector<int16_t> depth(320 * 240);
  raster.target.zBuffer = depth.data();
  int32_t drawn = 0;
  for (int turn = 0; turn < 4; ++turn) {
    std::fill(depth.begin(), depth.end(), 0);
    DrawBsp(frame.data(), 56, 64, -192, 0.0f, 1.5707963f * static_cast<float>(turn), 0.0f);
    drawn += bspWorld.facesDrawn;
  }
  EXPECT_TRUE(seen.empty()) << seen.front();
  EXPECT_GT(drawn, 0);
}

class DamageTest : public BspFixture, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamageTest, IsRefusedNamingTheLump) {
  const Damage& d = GetParam();
  std::vector<unsigned char> map = Bytes(d.map);
  // Header rows count from the start of the file, the others from where the map's own header puts
  // their lump.
  const int32_t at = (d.lump < 0 ? 0 : LumpOffset(map, d.lump)) + d.offset;
  ASSERT_LT(static_cast<size_t>(at), map.size());
  ASSERT_NE(map[static_cast<size_t>(at)], d.value) << "the damage changes nothing";
  map[static_cast<size_t>(at)] = d.value;
  const int32_t before = StackHeapUsedCount();
  std::string output;
  EXPECT_EQ(Load(map, &output), BSP_FAILED);
  const size_t at_message = output.find(d.message);
  ASSERT_NE(at_message, std::string::npos) << output;
  // Finds the start of the line holding the message, which must begin with "- ". With no newline
  // before it, the message is in the first line and the comparison starts at 0.
  const size_t line = output.rfind('\n', at_message);
  EXPECT_EQ(output.compare(line == std::string::npos ? 0 : line + 1, 2, "- "), 0) << output;
  // Damage is reported by the printed text alone; nothing may be raised.
  EXPECT_TRUE(seen.empty()) << seen.front();
  EXPECT_EQ(StackHeapUsedCount(), before);  // a refused load gives back what it took
  EXPECT_EQ(bspWorld.loaded, 0);
}

INSTANTIATE_TEST_SUITE_P(OneByte, DamageTest, ::testing::ValuesIn(DAMAGES), [](const auto& info) {
  return std::string(info.param.map[0] == 'q' ? "cube_" : "greenwood_") + std::to_string(info.index);
});

}  // namespace
