// Reading P3D files: the accepted shapes of both versions and every refusal.

#include <cstring>
#include <functional>

#include "pd3d/p3d_format.h"
#include "pd3d_fixture.h"

namespace {

// Builds small P3D files in memory, writes them to disk and reads them back through ReadP3dFile,
// checking the return value, the printed message and the loaded set. Most inputs come from the
// CASES table, which one parameterised test runs row by row; the remaining tests cover a missing
// file, each record's fields, freeing, and every possible truncation. All of them need the running
// engine and the wood.bmp that the fixture prepares, because loading a face looks its texture up
// in pd3dState. A loaded set is released with FreeSet before the fixture shuts the engine down.
class LoaderTest : public Pd3dFixture {
 protected:
  void SetUp() override {
    Pd3dFixture::SetUp();
    StartEngine();
    WriteFlatBmp("wood.bmp", 16, 16, 0x804020);
  }
  // Undoes SetUp in reverse: the engine stops while the base fixture is still in place.
  void TearDown() override {
    Pd3dShutdown();
    Pd3dFixture::TearDown();
  }
};

// Fills the key arrays with 0, 1, 2 and so on, so a value read back tells which file position it
// came from. A complete set takes 7 floats per key (six tracks, then the durations); the float
// count is separate from keyCount so that a case can announce keys it does not supply.
P3dOutObject WithTracks(P3dOutObject o, int32_t keyCount, uint32_t link, size_t floats) {
  o.keyCount = keyCount;
  o.linkWord = link;
  for (size_t i = 0; i < floats; ++i) o.keyArrays.push_back(static_cast<float>(i));
  return o;
}

P3dOutObject OfKind(int32_t kind) {
  P3dOutObject o;
  o.kind = kind;
  return o;
}

// Growing the vertex list leaves the triangle's own three vertices in front, so its face indices
// stay valid and only the count is under test. The count must be at least 3.
P3dOutObject ModelWithVertices(int32_t count) {
  P3dOutObject o = Pd3dFixture::Triangle("wood");
  o.vertices.resize(static_cast<size_t>(count) * 3, 1.0f);
  return o;
}

// One row of the table. The check also runs after a refusal, so it can inspect what a failed read
// left in the set.
struct LoaderCase {
  const char* name;
  std::function<P3dOutFile()> file;
  int result;
  const char* output;                       // exactly what the loader prints
  std::function<void(pd3d_object&)> check;  // may be empty
  size_t cut = 0;                           // bytes cut off the file's end
};

// How gtest names the case in test lists (instead of its bytes).
void PrintTo(const LoaderCase& c, std::ostream* os) { *os << c.name; }

// Copies exactly four bytes without a terminator, so the string must hold at least four
// characters.
P3dOutFile WithMagic(const char* magic) {
  P3dOutFile f = Pd3dFixture::FileOf({Pd3dFixture::Triangle("wood")});
  std::memcpy(f.magic, magic, 4);
  return f;
}

P3dOutFile WithVersion(uint32_t version) {
  P3dOutFile f = Pd3dFixture::FileOf({Pd3dFixture::Triangle("wood")});
  f.version = version;
  return f;
}

// The caller's set starts zeroed, so a zero header after a refusal means nothing of the file's
// header was left in it. The assertion leaves only this helper, at the first non-zero byte.
void ExpectZeroHeader(pd3d_object& set) {
  for (unsigned char b : set.header) ASSERT_EQ(b, 0);
}

// Files are given as functions, so each one, including those with 30000 vertices, is built only
// when its case runs. The table must stay above the INSTANTIATE line, since objects in one source
// file are initialised from top to bottom.
const LoaderCase CASES[] = {
    {"bad magic first byte", [] { return WithMagic("XD3D"); }, 0, "- no P3D-File!\n", ExpectZeroHeader},
    {"bad magic last byte", [] { return WithMagic("PD3d"); }, 0, "- no P3D-File!\n", ExpectZeroHeader},
    {"version 0x180", [] { return WithVersion(0x180); }, 0, "- p3d-version not supported!\n",
     ExpectZeroHeader},
    {"version 0x0FF", [] { return WithVersion(0x0FF); }, 0, "- p3d-version not supported!\n",
     ExpectZeroHeader},
    {"version 1 with 30000 vertices", [] { return Pd3dFixture::FileOf({ModelWithVertices(30000)}, 0x100); },
     1, "", [](pd3d_object& set) { EXPECT_EQ(Pd3dFixture::MeshAt(set, 0).vertexCount, 30000); }},
    {"version 1 with 30001 vertices", [] { return Pd3dFixture::FileOf({ModelWithVertices(30001)}, 0x100); },
     0, "- too many vertexes! (over 30000)\n", [](pd3d_object& set) { EXPECT_EQ(ObjectCount(set), 0); }},
    {"version 1 prefix 0x94",
     [] {
       // The hex escape ends at the w, which is no hex digit, giving the byte 0x94 followed by the
       // name. A name starting with a to f would be swallowed into the escape.
       P3dOutObject o = Pd3dFixture::Triangle("\x94wood");
       P3dOutFace other = o.faces[0];
       // The second face names another texture without a prefix, yet the check expects both faces
       // to carry the first face's texture and flags.
       other.texture = "other";
       o.faces.push_back(other);
       return Pd3dFixture::FileOf({o}, 0x100);
     },
     1, "",
     [](pd3d_object& set) {
       const Mesh& m = Pd3dFixture::MeshAt(set, 0);
       const int32_t wood = FindTexture("wood");
       // Slot 0 is the standard texture, so an index above 2 shows that wood.bmp got a slot of its
       // own. Stopping here on failure also protects the table lookup below.
       ASSERT_GT(wood, 2);
       for (int i = 0; i < 2; ++i) {
         EXPECT_EQ(m.faces[i].flags, 4u);
         EXPECT_EQ(m.faces[i].texture, wood);
         EXPECT_STREQ(m.faces[i].textureName, "wood");
       }
       // References count faces, not models: one model with two faces gives 2.
       EXPECT_EQ(pd3dState.textures[wood].references, 2);
     }},
    {"version 1 without prefix", [] { return Pd3dFixture::FileOf({Pd3dFixture::Triangle("wood")}, 0x100); },
     1, "",
     [](pd3d_object& set) {
       EXPECT_EQ(Pd3dFixture::MeshAt(set, 0).faces[0].flags, 1u);
       EXPECT_EQ(HeaderWord(set, 12), 0x11223344u);
     }},
    {"link word 0x12340003 reads no key arrays",
     [] {
       // The upper half of the link word is not 0x4242, so the announced 5 keys must be ignored;
       // the file holds no floats for them.
       return Pd3dFixture::FileOf(
           {WithTracks(Pd3dFixture::Triangle("wood"), 5, 0x12340003u, 0), Pd3dFixture::Triangle("wood")});
     },
     1, "",
     [](pd3d_object& set) {
       EXPECT_EQ(set.objects[0].keyCount, 0);
       EXPECT_EQ(set.objects[0].linkWord, 0x42424242u);
       // The second model reads correctly only if no key data was consumed after the first one.
       EXPECT_EQ(Pd3dFixture::MeshAt(set, 1).vertexCount, 3);
     }},
    {"link word 0x42420002 with three keys",
     [] {
       // 3 keys x 7 floats = 21. The lower half names object 2 as parent, which comes later in the
       // file, so a parent link may point forward.
       return Pd3dFixture::FileOf({WithTracks(Pd3dFixture::Triangle("wood"), 3, 0x42420002u, 21),
                                   Pd3dFixture::Triangle("wood"), Pd3dFixture::Triangle("wood")});
     },
     1, "",
     [](pd3d_object& set) {
       const SceneObject& o = set.objects[0];
       EXPECT_EQ(o.keyCount, 3);
       EXPECT_EQ(o.linkWord & 0xFFFF, 2u);
       EXPECT_EQ(o.keys[0][0], 0.0f);
       // Track 5, key 2 is float 5 x 3 + 2 = 17; the durations start at 18, so the one of key 2 is
       // 20.
       EXPECT_EQ(o.keys[5][2], 17.0f);
       EXPECT_EQ(o.durations[2], 20.0f);
       EXPECT_EQ(Pd3dFixture::MeshAt(set, 0).vertexCount, 3);
     }},
    {"three keys with a zero interval",
     [] {
       P3dOutObject o = WithTracks(Pd3dFixture::Triangle("wood"), 3, 0x42424242u, 21);
       o.keyArrays[20] = 0.0f;  // the duration of key 2
       return Pd3dFixture::FileOf({o});
     },
     0, "- key duration not positive!\n", nullptr},
    {"two keys at one time",
     [] {
       // With two keys the durations are floats 12 and 13, so this zeroes the last one. Two keys
       // may have a zero duration there, while the three-key case above is refused for it.
       P3dOutObject o = WithTracks(Pd3dFixture::Triangle("wood"), 2, 0x42424242u, 14);
       o.keyArrays[13] = 0.0f;
       return Pd3dFixture::FileOf({o});
     },
     1, "", [](pd3d_object& set) { EXPECT_EQ(set.objects[0].durations[1], 0.0f); }},
    {"kind 1", [] { return Pd3dFixture::FileOf({OfKind(1)}); }, 0, "- unknown object!\n", nullptr},
    {"kind 8", [] { return Pd3dFixture::FileOf({OfKind(8)}); }, 0, "- unknown object!\n", nullptr},
    {"object count beyond the file",
     [] {
       P3dOutFile f = Pd3dFixture::FileOf({Pd3dFixture::Triangle("wood")});
       // One object is stored but 1000 are announced; the refusal must name the count, not the end
       // of the file.
       f.countOverride = 1000;
       return f;
     },
     0, "- count out of range!\n", nullptr},
    {"vertex count beyond the file",
     [] {
       P3dOutObject o = Pd3dFixture::Triangle("wood");
       o.vertexCountOverride = 100000;
       return Pd3dFixture::FileOf({o});
     },
     0, "- count out of range!\n", nullptr},
    {"key count beyond the file",
     [] { return Pd3dFixture::FileOf({WithTracks(Pd3dFixture::Triangle("wood"), 1000000, 0x42424242u, 0)}); },
     0, "- count out of range!\n", nullptr},
    {"vertex index outside the mesh",
     [] {
       P3dOutObject o = Pd3dFixture::Triangle("wood");
       // The triangle has vertices 0 to 2, so 3 is the first index outside.
       o.faces[0].vertex[2] = 3;
       return Pd3dFixture::FileOf({o});
     },
     0, "- vertex index out of range!\n", nullptr},
    {"negative vertex index",
     [] {
       P3dOutObject o = Pd3dFixture::Triangle("wood");
       o.faces[0].vertex[0] = -1;
       // Written as version 1, so the index check is exercised for both file versions.
       return Pd3dFixture::FileOf({o}, 0x100);
     },
     0, "- vertex index out of range!\n", nullptr},
    {"parent out of range",
     [] { return Pd3dFixture::FileOf({WithTracks(Pd3dFixture::Triangle("wood"), 0, 0x42420005u, 0)}); }, 0,
     "- parent link out of range or in a cycle!\n", nullptr},
    {"parents in a cycle",
     [] {
       // Object 0 has parent 1 and object 1 has parent 0. Both links are in range, so only
       // following the chain reveals the cycle.
       return Pd3dFixture::FileOf({WithTracks(Pd3dFixture::Triangle("wood"), 0, 0x42420001u, 0),
                                   WithTracks(Pd3dFixture::Triangle("wood"), 0, 0x42420000u, 0)});
     },
     0, "- parent link out of range or in a cycle!\n", nullptr},
    {"shadow link naming a model",
     [] {
       P3dOutObject link = OfKind(5);
       link.target = 0;
       // Object 0 is the triangle: valid as the target, but not as the shadow object that link
       // must name.
       link.link = 0;
       return Pd3dFixture::FileOf({Pd3dFixture::Triangle("wood"), link});
     },
     0, "- shadow link names no shadow object!\n", nullptr},
    {"shadow target out of range",
     [] {
       P3dOutObject shadow = OfKind(4);
       shadow.target = 7;
       return Pd3dFixture::FileOf({shadow});
     },
     0, "- shadow target out of range!\n", nullptr},
    {"shadow link lighting a shadow",
     [] {
       P3dOutObject shadow = OfKind(4);
       P3dOutObject link = OfKind(5);
       // Object 1 is the shadow. It is valid for link but not for target, so only the target rule
       // can refuse this file.
       link.target = 1;
       link.link = 1;
       return Pd3dFixture::FileOf({Pd3dFixture::Triangle("wood"), shadow, link});
     },
     0, "- shadow link target is no model!\n", nullptr},
    {"shadow mode outside 0 to 4",
     [] {
       P3dOutObject shadow = OfKind(4);
       shadow.mode = 5;
       return Pd3dFixture::FileOf({Pd3dFixture::Triangle("wood"), shadow});
     },
     0, "- shadow mode out of range!\n", nullptr},
    {"zshadow in a set of 101 objects",
     [] {
       // The limit counts the zshadow itself: 100 suns and the zshadow make 101, one too many. The
       // next case has 99 suns and is accepted.
       std::vector<P3dOutObject> objects(100, OfKind(2));
       objects.push_back(OfKind(7));
       return Pd3dFixture::FileOf(objects);
     },
     0, "- too many objects for a zshadow!\n", nullptr},
    {"zshadow in a set of 100 objects",
     [] {
       std::vector<P3dOutObject> objects(99, OfKind(2));
       objects.push_back(OfKind(7));
       return Pd3dFixture::FileOf(objects);
     },
     1, "", nullptr},
    {"truncated sun record", [] { return Pd3dFixture::FileOf({OfKind(2)}); }, 0,
     "- unexpected end of file!\n", nullptr, 4},
    {"bump before its model",
     [] {
       P3dOutObject bump = OfKind(6);
       // Object 1 is a model but is read after the bump. Unlike a parent link, a bump target must
       // already have been loaded.
       bump.target = 1;
       return Pd3dFixture::FileOf({bump, Pd3dFixture::Triangle("wood")});
     },
     0, "- bump target is no model!\n", nullptr},
    {"missing texture is the standard texture",
     [] { return Pd3dFixture::FileOf({Pd3dFixture::Triangle("nothere")}); }, 1, "",
     [](pd3d_object& set) {
       EXPECT_EQ(Pd3dFixture::MeshAt(set, 0).faces[0].texture, 0);
       EXPECT_EQ(Pd3dFixture::MeshAt(set, 0).faces[0].secondTexture, 0);
     }},
    {"version 2 header extension without its mark",
     [] {
       P3dOutFile f = Pd3dFixture::FileOf({Pd3dFixture::Triangle("wood")});
       f.extensionValid = false;
       // The value 77 must not reach the header: without the mark, word 16 reads 0 while word 12
       // is still taken from the file.
       f.extension[0] = 77;
       return f;
     },
     1, "",
     [](pd3d_object& set) {
       EXPECT_EQ(HeaderWord(set, 12), 0x11223344u);
       EXPECT_EQ(HeaderWord(set, 16), 0u);
     }},
    {"version 2 header extension kept",
     [] {
       P3dOutFile f = Pd3dFixture::FileOf({Pd3dFixture::Triangle("wood")});
       // Extension word i lies at header offset 16 + 4 x i, so word 2 is found at 24.
       f.extension[2] = 99;
       return f;
     },
     1, "", [](pd3d_object& set) { EXPECT_EQ(HeaderWord(set, 24), 99u); }},
};

class LoaderCaseTest : public LoaderTest, public ::testing::WithParamInterface<LoaderCase> {};

TEST_P(LoaderCaseTest, ReadsOrRefuses) {
  const LoaderCase& c = GetParam();
  std::vector<unsigned char> bytes = BuildP3d(c.file());
  // Cutting the built bytes leaves the counts inside the file unchanged, so the reader runs out of
  // data within a record.
  bytes.resize(bytes.size() - c.cut);
  WriteFile("set.p3d", bytes);
  pd3d_object set{};
  // Capture surrounds the read alone, so engine start-up output cannot disturb the exact
  // comparison.
  testing::internal::CaptureStdout();
  const int result = ReadP3dFile(&set, "set.p3d");
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(output, c.output);
  // Must come before FreeSet, which empties the set the check looks into.
  if (c.check) c.check(set);
  if (result == 1) {
    EXPECT_EQ(FreeSet(&set), 1);
  }
}

// Turns a case name into a legal gtest name, as in "kind 1" to "kind_1". Names differing only in
// punctuation would collide, and gtest requires unique ones. The cast matters because isalnum is
// undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Cases, LoaderCaseTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<LoaderCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST_F(LoaderTest, MissingFile) {
  pd3d_object set{};
  testing::internal::CaptureStdout();
  EXPECT_EQ(ReadP3dFile(&set, "absent.p3d"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "- file not found!\n");
}

// Each field gets a distinctive value in the generic output object and is looked up in the kind's
// own structure. The same output field can land under different names: strength becomes a sun's
// strength but a particle system's count.
TEST_F(LoaderTest, EveryKindReadsItsRecord) {
  P3dOutObject sun = OfKind(2);
  sun.vectorA[0] = 1.5f;
  sun.mode = 2;
  sun.strength = 300;
  P3dOutObject particle = OfKind(3);
  particle.mode = 4;
  particle.strength = 50;
  particle.vectorB[1] = 2.0f;
  P3dOutObject shadow = OfKind(4);
  shadow.vectorA[2] = 3.0f;
  shadow.mode = 3;
  shadow.factor = 0.5f;
  shadow.parameters[15] = 9;
  shadow.target = 0;
  P3dOutObject link = OfKind(5);
  link.target = 0;
  // Object 3 is the shadow in the order passed to Load below; reordering that list would break
  // this link and the casts of the data pointers.
  link.link = 3;
  P3dOutObject bump = OfKind(6);
  bump.target = 0;
  P3dOutObject zshadow = OfKind(7);
  zshadow.vectorB[0] = 0.25f;
  zshadow.factor = 1.5f;
  pd3d_object set{};
  // No texture files: the standard texture is both the bumped texture and its height map.
  ASSERT_EQ(Load(set, FileOf({Triangle("plain"), sun, particle, shadow, link, bump, zshadow})), 1);
  const SunData& s = *static_cast<SunData*>(set.objects[1].data);
  EXPECT_EQ(s.position[0], 1.5f);
  EXPECT_EQ(s.lightMode, 2u);
  EXPECT_EQ(s.strength, 300u);
  const ParticleSystem& p = *static_cast<ParticleSystem*>(set.objects[2].data);
  EXPECT_EQ(p.kind, 4);
  EXPECT_EQ(p.count, 50);
  EXPECT_EQ(p.direction[1], 2.0f);
  EXPECT_NE(p.particles, nullptr);
  const ShadowData& sh = *static_cast<ShadowData*>(set.objects[3].data);
  EXPECT_EQ(sh.position[2], 3.0f);
  EXPECT_EQ(sh.mode, 3);
  EXPECT_EQ(sh.factor, 0.5f);
  EXPECT_EQ(sh.parameters[15], 9);
  const ShadowLinkData& l = *static_cast<ShadowLinkData*>(set.objects[4].data);
  EXPECT_EQ(l.link, 3);
  const BumpData& b = *static_cast<BumpData*>(set.objects[5].data);
  EXPECT_EQ(b.target, 0);
  EXPECT_EQ(b.width, 128);  // the standard texture stands in for the missing height map
  const ZShadowData& z = *static_cast<ZShadowData*>(set.objects[6].data);
  EXPECT_EQ(z.angles[0], 0.25f);
  EXPECT_EQ(z.parameter, 1.5f);
  EXPECT_EQ(z.entries[99].inUse, 0);
  EXPECT_EQ(FreeSet(&set), 1);
}

TEST_F(LoaderTest, FreeSetGivesEverythingBackAndTwiceIsHarmless) {
  // Taken after the engine has started, so its own blocks are included and only what the set adds
  // is measured.
  const int32_t before = StackHeapUsedCount();
  pd3d_object set{};
  ASSERT_EQ(Load(set, FileOf({WithTracks(Triangle("wood"), 2, 0x42424242u, 14), Triangle("wood")})), 1);
  const int32_t wood = FindTexture("wood");
  // Two models with one face each share a single texture slot.
  EXPECT_EQ(pd3dState.textures[wood].references, 2);
  EXPECT_EQ(FreeSet(&set), 1);
  EXPECT_EQ(ObjectCount(set), 0);
  EXPECT_EQ(pd3dState.textures[wood].pixels, nullptr);
  // After the last reference is gone, the slot has no pixels and carries the name "$".
  EXPECT_STREQ(pd3dState.textures[wood].name, "$");
  EXPECT_EQ(StackHeapUsedCount(), before);
  // The first call left an object count of 0, so the second finds nothing to release and still
  // reports success.
  EXPECT_EQ(FreeSet(&set), 1);
}

TEST_F(LoaderTest, FreeSetStopsAtAnUnknownKind) {
  pd3d_object set{};
  ASSERT_EQ(Load(set, FileOf({Triangle("wood")})), 1);
  set.objects[0].kind = 9;
  testing::internal::CaptureStdout();
  EXPECT_EQ(FreeSet(&set), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "FATAL! error freeing pd3d!\a\a\a\n");
  // Putting the real kind back lets the second call free the model the refused one stopped at.
  set.objects[0].kind = KIND_MODEL;
  EXPECT_EQ(FreeSet(&set), 1);
}

}  // namespace

namespace {

// Puts one object of every kind into a single file and reads each proper prefix of it, from 0
// bytes to one byte short, so that a cut falls at every position of every record.
TEST_F(LoaderTest, EveryTruncationIsRefusedCleanly) {
  P3dOutObject shadow = OfKind(4);
  P3dOutObject link = OfKind(5);
  // Object 2 is the shadow in the file built below, as the link requires.
  link.link = 2;
  P3dOutObject particle = OfKind(3);
  particle.strength = 4;
  P3dOutObject model = WithTracks(Triangle("wood"), 2, 0x42424242u, 14);
  model.faces[0].second = "wood";  // the bump's height map has the size of its texture
  const std::vector<unsigned char> full =
      BuildP3d(FileOf({model, OfKind(2), shadow, link, particle, OfKind(6), OfKind(7)}));
  const int32_t before = StackHeapUsedCount();
  for (size_t length = 0; length < full.size(); ++length) {
    WriteFile("cut.p3d", std::vector<unsigned char>(full.begin(), full.begin() + static_cast<long>(length)));
    pd3d_object set{};
    testing::internal::CaptureStdout();
    const int result = ReadP3dFile(&set, "cut.p3d");
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_EQ(result, 0) << length;
    // Which message appears depends on where the cut falls, so only the common prefix of the
    // loader's messages is checked.
    ASSERT_EQ(output.substr(0, 2), "- ") << length;
    // A refused read may leave objects already counted in the set; these have to be freed before
    // the heap is compared.
    if (ObjectCount(set) > 0) FreeSet(&set);
    // Compared in every round, so a leaked block is reported with the length that caused it.
    ASSERT_EQ(StackHeapUsedCount(), before) << length;
  }
  WriteFile("cut.p3d", full);
  // The whole file loads into a fresh texture table, as at start-up.
  Pd3dStateReset();
  pd3d_object set{};
  EXPECT_EQ(ReadP3dFile(&set, "cut.p3d"), 1);
  EXPECT_EQ(FreeSet(&set), 1);
}

}  // namespace
