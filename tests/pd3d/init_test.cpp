// Engine start-up and shutdown: the fixed texture slots, the special buffers
// and the failures.

#include "core/fixmath.h"
#include "pd3d/fixed_buffers.h"
#include "pd3d/viewport.h"
#include "pd3d_fixture.h"

namespace {

using InitTest = Pd3dFixture;

// With no standard.bmp on disk, slot 0 gets a generated 128 x 128 image whose texel is 2 x column
// + 256 x (2 x row). Texel 3 * 128 + 1 is row 3, column 1, so it holds 0x602.
TEST_F(InitTest, WithoutStandardBmpSlotZeroIsTheRamp) {
  StartEngine();
  const TextureSlot& s = pd3dState.textures[0];
  ASSERT_EQ(s.width, 128);
  ASSERT_EQ(s.height, 128);
  EXPECT_EQ(s.pixels[0], 0u);
  EXPECT_EQ(s.pixels[5], 10u);                    // blue = 2 x column
  EXPECT_EQ(s.pixels[3 * 128 + 1], 2u + 0x600u);  // green = 2 x row
  EXPECT_EQ(s.pixels[127 * 128 + 127], 254u + 254u * 256u);
  EXPECT_EQ(s.references, 1000000000);
  EXPECT_STREQ(s.name, "");
  Pd3dShutdown();
}

// The sides may differ as long as each is a power of two in range, so 64 x 32 is taken as it is.
TEST_F(InitTest, StandardBmpIsSlotZero) {
  WriteFlatBmp("standard.bmp", 64, 32, 0x123456);
  StartEngine();
  EXPECT_EQ(pd3dState.textures[0].width, 64);
  EXPECT_EQ(pd3dState.textures[0].pixels[0], 0x123456u);
  Pd3dShutdown();
}

// A side of 100 is no power of two, so the file is refused with a message and start-up carries on
// with the ramp. The message is searched for in the output, so other start-up lines do not matter.
TEST_F(InitTest, StandardBmpWithOddSidesGivesTheRamp) {
  WriteFlatBmp("standard.bmp", 100, 64, 0x123456);
  testing::internal::CaptureStdout();
  StartEngine();
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find("- texture 'standard.bmp' is 100x64, sides must be powers of two from 4 to 4096!\n"),
            std::string::npos)
      << output;
  EXPECT_EQ(pd3dState.textures[0].width, 128);
  EXPECT_EQ(pd3dState.textures[0].pixels[5], 10u);
  Pd3dShutdown();
}

TEST_F(InitTest, FixedSlotsAndViewport) {
  StartEngine(320, 240);
  EXPECT_EQ(pd3dState.textureCount, 3);
  EXPECT_EQ(FindTexture("$env$"), 1);
  EXPECT_EQ(FindTexture("$shadow$"), 2);
  EXPECT_EQ(pd3dState.textures[2].width, 512);
  EXPECT_EQ(pd3dState.textures[2].pixels[512 * 512 - 1], 0u);
  EXPECT_EQ(pd3dState.textures[1].references, 1000000000);
  EXPECT_EQ(ProjectionFactor(), 160.0f);
  // The offset is the index of the pixel at row 120, column 160: 38400 + 160 = 38560. Clip bounds
  // count from that centre, so the last row, 239, is 119, and the left bound lies one column
  // outside the frame, at -160 - 1.
  EXPECT_EQ(raster.target.rasterOffset, 320 * 240 / 2 + 160);
  EXPECT_EQ(raster.clip.clipLeft, -161);
  EXPECT_EQ(raster.clip.clipBottom, 119);
  EXPECT_NE(CurrentDepthBuffer(), nullptr);
  EXPECT_EQ(CurrentDepthBuffer(), pd3dState.ownZBuffer);
  // Rounds down, where a plain cast would cut -0.5 to 0.
  EXPECT_EQ(FloorToInt(-0.5f), -1);
  Pd3dShutdown();
}

// Expected side lengths in the order of pd3dState.lens; doubling the width doubles each of them.
struct LensCase {
  int width;
  int sizes[5];
};

// How gtest names the case in test lists (instead of its bytes).
void PrintTo(const LensCase& c, std::ostream* os) { *os << "width " << c.width; }

class LensSizeTest : public Pd3dFixture, public ::testing::WithParamInterface<LensCase> {};

TEST_P(LensSizeTest, ElementsScaleWithTheWidth) {
  StartEngine(GetParam().width, GetParam().width * 3 / 4);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(pd3dState.lens[k].size, GetParam().sizes[k]) << k;
  // Element 0 is "lens.bmp" scaled; the glow's centre is its brightest texel.
  EXPECT_NE(pd3dState.lens[0].pixels[0], pd3dState.lens[0].pixels[pd3dState.lens[0].size - 1]);
  const LensElement& glow = pd3dState.lens[4];
  const uint32_t centre = glow.pixels[(glow.size / 2) * glow.size + glow.size / 2];
  // The centre's blue is 8 x size: 56 for size 7 and 112 for size 14, both small enough for the
  // byte mask to change nothing.
  EXPECT_EQ(centre & 0xFF, static_cast<uint32_t>(8 * glow.size) & 0xFF);
  EXPECT_EQ(glow.pixels[0], 0u);
  Pd3dShutdown();
}

INSTANTIATE_TEST_SUITE_P(Widths, LensSizeTest,
                         ::testing::Values(LensCase{320, {80, 48, 38, 28, 7}},
                                           LensCase{640, {160, 96, 76, 56, 14}}));

TEST_F(InitTest, RingsHaveTheirColours) {
  StartEngine();
  const LensElement& ring = pd3dState.lens[1];           // 48 texels: inner radius 20, outer 24
  EXPECT_EQ(ring.pixels[24 * 48 + 24], 0x000010u);       // inside
  // 22 columns right of the centre falls between the radii 20 and 24; the corner, about 34 texels
  // away, is past both.
  EXPECT_EQ(ring.pixels[24 * 48 + 24 + 22], 0x080020u);  // on the ring
  EXPECT_EQ(ring.pixels[0], 0u);                         // outside
  Pd3dShutdown();
}

TEST_F(InitTest, StartUpFailsWithoutLensOrMask) {
  for (const char* missing : {"lens.bmp", "zs_mask.bmp"}) {
    // Written again on each pass, so the file removed by the first pass is back and only one is
    // missing at a time.
    WriteEngineFiles();
    std::filesystem::remove(missing);
    StackHeapReset();
    FileLayerReset();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Pd3dInit(320, 240), 0) << missing;
    // The show only says "Can't init pd3d!": standard error names the file.
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind(missing, 0), 0u) << missing;
    Pd3dShutdown();
  }
}

TEST_F(InitTest, EnvTableLooksIntoTheFrame) {
  StartEngine(320, 240);
  const int32_t* table = pd3dState.envTable;
  EXPECT_EQ(table[0], 0);                              // square root 0
  EXPECT_EQ(table[128 * 256 + 128], 120 * 320 + 160);  // centre texel: centre pixel
  std::vector<uint32_t> frame(320 * 240);
  // Gives each pixel its own non-zero value: indices stay below 76800, clear of the marker bit, so
  // a texel shows which pixel it was read from.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint32_t>(i) | 0x01000000u;
  RebuildEnvTexture(frame.data());
  // The rebuild writes to the caller's frame: pixel 0 becomes black, and table entries of 0 point
  // at it.
  EXPECT_EQ(frame[0], 0u);
  EXPECT_EQ(pd3dState.textures[1].pixels[128 * 256 + 128], frame[120 * 320 + 160]);
  Pd3dShutdown();
}

TEST_F(InitTest, ShutdownListsTexturesStillHeld) {
  StartEngine();
  WriteFlatBmp("wood.bmp", 8, 8, 1);
  const int32_t wood = LoadTexture("wood.bmp");
  // This reference is never released, so shutdown reports the texture, yet still frees its pixels.
  // The fixed slots hold references too but are not listed.
  AddTextureRef(wood);
  testing::internal::CaptureStdout();
  Pd3dShutdown();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "- still textures in cache: {wood[1] }\n");
  EXPECT_EQ(pd3dState.textures[wood].pixels, nullptr);
  EXPECT_EQ(StackHeapUsedCount(), 0);
}

TEST_F(InitTest, CleanShutdownPrintsNothingAndFreesAll) {
  StartEngine();
  testing::internal::CaptureStdout();
  Pd3dShutdown();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(StackHeapUsedCount(), 0);
}

}  // namespace
