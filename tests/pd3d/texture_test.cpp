// The texture table: look-ups, loads with their fall-backs, references,
// freeing, the backup copy and the size check.

#include "pd3d_fixture.h"

namespace {

// The fixture starts the engine before each test and shuts it down afterwards, so every test
// begins with three slots taken and its first new texture lands at index 3. The tests load small
// bitmaps written on the spot and then look straight into pd3dState.textures, the table that all
// the calls share. The loaders return a slot index, or 0 on failure. Reference counts decide when
// a slot is given up, and a freed slot is used again before the table grows.
class TextureTest : public Pd3dFixture {
 protected:
  void SetUp() override {
    Pd3dFixture::SetUp();
    StartEngine();
  }
  void TearDown() override {
    // Keeps the text printed during shutdown out of the test log. Googletest allows one stdout
    // capture at a time, so a test must end its own before it returns.
    testing::internal::CaptureStdout();
    Pd3dShutdown();
    testing::internal::GetCapturedStdout();
    Pd3dFixture::TearDown();
  }
};

TEST_F(TextureTest, FindTextureByExactName) {
  EXPECT_EQ(FindTexture(""), 0);
  EXPECT_EQ(FindTexture("$env$"), 1);
  EXPECT_EQ(FindTexture("$ENV$"), 0);
  EXPECT_EQ(FindTexture("nothing"), 0);
}

TEST_F(TextureTest, LoadTextureNamesTheSlotAfterTheFile) {
  WriteFlatBmp("wood.bmp", 32, 16, 0xABCDEF);
  const int32_t index = LoadTexture("wood.bmp");
  ASSERT_EQ(index, 3);
  const TextureSlot& s = pd3dState.textures[index];
  EXPECT_STREQ(s.name, "wood");
  EXPECT_EQ(s.width, 32);
  EXPECT_EQ(s.height, 16);
  // Loading alone takes no reference; whoever keeps the texture adds one with AddTextureRef.
  EXPECT_EQ(s.references, 0);
  EXPECT_EQ(s.pixels[0], 0xABCDEFu);
  EXPECT_EQ(FindTexture("wood"), index);
}

TEST_F(TextureTest, NamesThatCannotBeLoaded) {
  WriteFlatBmp("wood.bmp", 8, 8, 1);
  EXPECT_EQ(LoadTexture("wood"), 0);      // no extension
  EXPECT_EQ(LoadTexture("wood.tga"), 0);  // not BMP or JPG: no fall-back tried
  EXPECT_EQ(LoadTexture("none.bmp"), 0);
  EXPECT_EQ(LoadMapTexture("none.bmp"), 0);
  EXPECT_EQ(pd3dState.textureCount, 3);
}

TEST_F(TextureTest, FallsBackToTheUpperCaseBmp) {
  WriteFlatBmp("rock.BMP", 8, 8, 0x010203);
  const int32_t index = LoadTexture("rock.jpg");
  // Above 2 means a new slot: 0 is failure, and 1 and 2 were taken at the start.
  ASSERT_GT(index, 2);
  EXPECT_STREQ(pd3dState.textures[index].name, "rock");
  EXPECT_EQ(pd3dState.textures[index].pixels[0], 0x010203u);
}

TEST_F(TextureTest, SidesMustBePowersOfTwo) {
  WriteFlatBmp("odd.bmp", 24, 16, 1);
  // 2 is a power of two and is still refused, so there is a smallest side as well; 4 x 4 loads in
  // other tests.
  WriteFlatBmp("tiny.bmp", 2, 2, 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(LoadTexture("odd.bmp"), 0);
  EXPECT_EQ(LoadTexture("tiny.bmp"), 0);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find("- texture 'odd.bmp' is 24x16"), std::string::npos) << output;
  EXPECT_NE(output.find("- texture 'tiny.bmp' is 2x2"), std::string::npos) << output;
  EXPECT_EQ(pd3dState.textureCount, 3);
}

TEST_F(TextureTest, MapTexturesHoldBytes) {
  WriteMap("height.bmp", 128, 128, 42);
  const int32_t index = LoadMapTexture("height.bmp");
  ASSERT_GT(index, 2);
  EXPECT_EQ(pd3dState.textures[index].texelBytes, 1);
  // With one byte per texel the block has to be read as bytes: [100] on the uint32_t pointer would
  // land at byte 400.
  EXPECT_EQ(reinterpret_cast<unsigned char*>(pd3dState.textures[index].pixels)[100], 42);
}

TEST_F(TextureTest, TableFullAfterNinetySevenLoads) {
  WriteFlatBmp("t.bmp", 4, 4, 1);
  // 3 + 97 = 100 slots. LoadTexture does not look for the name first, so the same file takes a new
  // slot each time.
  for (int i = 0; i < 97; ++i) ASSERT_EQ(LoadTexture("t.bmp"), 3 + i);
  EXPECT_EQ(LoadTexture("t.bmp"), 0);
  EXPECT_EQ(LoadMapTexture("t.bmp"), 0);
  // A full table gives -1 here but 0 from the loaders, so callers need different checks.
  EXPECT_EQ(AddTextureSlot(nullptr, 4, 4), -1);
  EXPECT_EQ(FindTexture("t"), 3);
  // A freed slot makes room again in a full table.
  FreeTexture(50);
  EXPECT_EQ(LoadTexture("t.bmp"), 50);
  EXPECT_EQ(pd3dState.textureCount, TEXTURE_SLOTS);
}

TEST_F(TextureTest, LoadsAndReleasesInALoopNeverFillTheTable) {
  WriteFlatBmp("a.bmp", 8, 8, 1);
  WriteFlatBmp("b.bmp", 8, 8, 2);
  for (int pass = 0; pass < 300; ++pass) {
    const int32_t a = LoadTexture("a.bmp"), b = LoadTexture("b.bmp");
    // Releasing the only reference frees the slot, so each pass gets 3 and 4 again. Without that,
    // 600 loads would run out of the 97 free slots.
    ASSERT_EQ(a, 3) << pass;
    ASSERT_EQ(b, 4) << pass;
    AddTextureRef(a);
    AddTextureRef(b);
    ReleaseTexture(a);
    ReleaseTexture(b);
  }
  EXPECT_EQ(pd3dState.textureCount, 5);
}

TEST_F(TextureTest, ReferencesAndFreedSlots) {
  WriteFlatBmp("a.bmp", 4, 4, 1);
  const int32_t a = LoadTexture("a.bmp");
  AddTextureRef(a);
  AddTextureRef(a);
  ReleaseTexture(a);
  EXPECT_NE(pd3dState.textures[a].pixels, nullptr);
  ReleaseTexture(a);
  EXPECT_EQ(pd3dState.textures[a].pixels, nullptr);
  // A freed slot stays in the table under the name "$" with no pixels, so the indexes of later
  // slots do not move.
  EXPECT_STREQ(pd3dState.textures[a].name, "$");
  EXPECT_EQ(FindTexture("$"), a);
  // The next new texture takes the freed slot.
  EXPECT_EQ(LoadTexture("a.bmp"), a);
  EXPECT_EQ(pd3dState.textureCount, a + 1);
  // The permanent slots are not touched by references on index 0.
  ReleaseTexture(0);
  // 0 is also what a failed load returns, so releasing it has to leave the count as it was.
  EXPECT_EQ(pd3dState.textures[0].references, 1000000000);
}

TEST_F(TextureTest, TwoSetsShareOneSlot) {
  WriteFlatBmp("wood.bmp", 16, 16, 5);
  pd3d_object first{}, second{};
  ASSERT_EQ(Load(first, FileOf({Triangle("wood")})), 1);
  ASSERT_EQ(Load(second, FileOf({Triangle("wood")})), 1);
  const int32_t wood = FindTexture("wood");
  // Three slots from the start plus one: the second set found "wood" by name and added a reference
  // instead of loading it again.
  EXPECT_EQ(pd3dState.textureCount, 4);
  EXPECT_EQ(pd3dState.textures[wood].references, 2);
  EXPECT_EQ(FreeSet(&first), 1);
  EXPECT_NE(pd3dState.textures[wood].pixels, nullptr);
  EXPECT_EQ(FreeSet(&second), 1);
  EXPECT_EQ(pd3dState.textures[wood].pixels, nullptr);
}

TEST_F(TextureTest, AddTextureSlotTakesTheBlockOver) {
  uint32_t* pixels = static_cast<uint32_t*>(pmalloc(16 * 16 * 4));
  const int32_t index = AddTextureSlot(pixels, 16, 16);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(pd3dState.textures[index].pixels, pixels);
  EXPECT_EQ(pd3dState.textures[index].references, 0);
  // Frees the pixels along with the slot, which is why the test does not free the block itself.
  FreeTexture(index);
  EXPECT_EQ(pd3dState.textures[index].pixels, nullptr);
}

TEST_F(TextureTest, BackupCopyIsMadeOnce) {
  WriteFlatBmp("wall.bmp", 8, 8, 0x777777);
  const int32_t wall = LoadTexture("wall.bmp");
  uint32_t* copy = TextureBackup("wall");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, pd3dState.textures[wall].pixels);
  // The last of 8 x 8 = 64 texels, so the copy reached the end of the block.
  EXPECT_EQ(copy[63], 0x777777u);
  // The copy is an ordinary slot named with an added "@"; the second call below finds it and makes
  // no other.
  EXPECT_EQ(FindTexture("wall@"), wall + 1);
  EXPECT_EQ(TextureBackup("wall"), copy);
  EXPECT_EQ(pd3dState.textureCount, wall + 2);
}

TEST_F(TextureTest, BackupCopyWithAFullTableEndsTheProgram) {
  WriteFlatBmp("t.bmp", 4, 4, 1);
  for (int i = 0; i < 97; ++i) LoadTexture("t.bmp");
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program. All
  // 100 slots are taken, which leaves none for the copy.
  EXPECT_EXIT(TextureBackup("t"), ::testing::ExitedWithCode(1), "");
}

}  // namespace

namespace {

TEST_F(TextureTest, FaceTextureFallsBackToTheJpeg) {
  const std::filesystem::path jpeg =
      std::filesystem::path(VELMORA_TESTDATA_DIR) / "img" / "jpeg_baseline_64.jpg";
  if (!std::filesystem::exists(jpeg)) GTEST_SKIP() << "no test data at " << VELMORA_TESTDATA_DIR;
  // The face names "wood" without an extension and there is no bitmap of that name, so only the
  // fall-back to .JPG can fill the slot.
  std::filesystem::copy_file(jpeg, "wood.JPG");
  pd3d_object set{};
  ASSERT_EQ(Load(set, FileOf({Triangle("wood")})), 1);
  const int32_t wood = MeshAt(set, 0).faces[0].texture;
  ASSERT_GT(wood, 2);
  EXPECT_STREQ(pd3dState.textures[wood].name, "wood");
  EXPECT_EQ(pd3dState.textures[wood].width, 64);
  EXPECT_EQ(pd3dState.textures[wood].height, 64);
  EXPECT_EQ(FreeSet(&set), 1);
}

}  // namespace
