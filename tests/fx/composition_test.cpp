// The frame composition effects: each on a small frame of known pixels
// against the result its rule gives.

#include <functional>
#include <string>
#include <vector>

#include "fx_fixture.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/texture.h"

namespace {

using Messages = std::vector<std::string>;
using ByteRule = std::function<int(int t, int p)>;

// The rule applied to each of the four bytes of t and p.
uint32_t PerByte(uint32_t t, uint32_t p, const ByteRule& rule) {
  // All four bytes take the rule, the top one included, so an effect that leaves the fourth byte
  // alone would fail these tests. The rule must return 0 .. 255: a larger or negative value would
  // spill into the neighbouring bytes when shifted.
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= static_cast<uint32_t>(rule((t >> shift) & 0xFF, (p >> shift) & 0xFF)) << shift;
  return out;
}

// The two pictures are paired pixel by pixel. p must be at least as long as t, since only the
// length of t bounds the loop.
std::vector<uint32_t> Expected(const std::vector<uint32_t>& t, const std::vector<uint32_t>& p,
                               const ByteRule& rule) {
  std::vector<uint32_t> out(t.size());
  for (size_t i = 0; i < t.size(); ++i) out[i] = PerByte(t[i], p[i], rule);
  return out;
}

// Clamps to the byte range at both ends. Rules with two terms clamp each before the sum, so a term
// below 0 counts as 0 and takes nothing from the other.
int Sat(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

class CompositionTest : public FxTest {
 protected:
  // Two different seeds, so that a pixel taken from the wrong picture shows up as a mismatch.
  static constexpr uint32_t SCENE = 11, OTHER = 22;  // pattern seeds
  void SetUp() override {
    FxTest::SetUp();
    Start();
  }
  std::vector<uint32_t> Scene() const { return Pattern(SCENE, width * height); }
  std::vector<uint32_t> Other() const { return Pattern(OTHER, width * height); }
};

// Two seconds are 100 steps, as a second is 50. One step short the picture must not be all white;
// after the last step the fade holds its end level however long it goes on.
TEST_F(CompositionTest, FadeToWhiteReachesFullWhiteAfterItsSteps) {
  Do("FxOn(fade,white,0,100,2)");
  Step(99);
  EXPECT_NE(DrawOverPattern(SCENE), std::vector<uint32_t>(width * height, 0xFFFFFFFFu));
  Step(1);
  EXPECT_EQ(DrawOverPattern(SCENE), std::vector<uint32_t>(width * height, 0xFFFFFFFFu));
  Step(50);
  EXPECT_EQ(DrawOverPattern(SCENE), std::vector<uint32_t>(width * height, 0xFFFFFFFFu));
}

TEST_F(CompositionTest, FadeLevels) {
  struct Case {
    const char* command;
    int steps;
    int v;  // the amount every byte moves by; negative: darker
  };
  // The level runs to 256 for 100 percent and is truncated when used. From 0 to 100 in 2 seconds
  // it gains 2.56 a step, so step 51 gives 130.56, used as 130; from 100 to 0 in 1 second it loses
  // 5.12 a step, so step 10 leaves 204.8, used as 204.
  const Case cases[] = {
      {"FxOn(fade,WHITE,0,100,2)", 50, 127},  // the kind ignores case; 2.56 added 50 times in single
                                              // precision stays below 128
      {"FxOn(fade,white,0,100,2)", 51, 130},
      {"FxOn(fade,black,100,0,1)", 10, -204},  // 256 - 10 x 5.12, truncated
      {"FxOn(fade,black,100,0,1)", 60, 0},     // below 0: unchanged
      {"FxOn(fade,white,0,50,0)", 0, 128},     // 0 seconds: at the end level at once
      {"FxOn(fade,white,30,30,0)", 5, 76},     // and stays there
  };
  for (const Case& c : cases) {
    Do(c.command);
    Step(c.steps);
    const std::vector<uint32_t> drawn = DrawOverPattern(SCENE);
    // The scene stands in for both pictures because a fade has no second one; the rule ignores
    // that argument.
    EXPECT_EQ(drawn, Expected(Scene(), Scene(), [&](int t, int) { return Sat(t + c.v); })) << c.command;
    EXPECT_TRUE(Exceptions().empty()) << c.command;
    // Without this the next case would draw on top of this fade and both amounts would add up.
    Do("FxOff(fade)");
  }
}

TEST_F(CompositionTest, FadeRefusesOtherKinds) {
  Do("FxOn(fade,grey,0,100,2)");
  EXPECT_EQ(Exceptions(), Messages{"type must be 'white' or 'black' in FX 'fade'"});
}

// The named universe replaces every byte of the picture beneath it. An unknown name is refused by
// FxOn itself, before anything is drawn.
TEST_F(CompositionTest, RenderDrawsAnotherUniverseOverThePicture) {
  PaintUniverse("other", OTHER);
  Do("FxOn(render,other)");
  EXPECT_EQ(DrawOverPattern(SCENE), Other());
  Do("FxOn(render,nowhere)");
  EXPECT_EQ(Exceptions(), Messages{"Universe not found in FX 'render'"});
}

TEST_F(CompositionTest, AddRenderAddsWithSaturation) {
  PaintUniverse("other", OTHER);
  Do("FxOn(addrender,other)");
  // Bytes add separately with no carry between them: 200 + 100 stays at 255 and leaves the next
  // byte alone.
  EXPECT_EQ(DrawOverPattern(SCENE), Expected(Scene(), Other(), [](int t, int p) { return Sat(t + p); }));
  Do("FxOn(addrender,nowhere)");
  EXPECT_EQ(Exceptions(), Messages{"Universe not found in FX 'addrender'"});
}

// Start and end are both 50, so the level stays at 128 and no step is needed. The mix subtracts
// before it adds and is no average: with t = p = 200 it gives (200 - 127) + (200 - 128) = 145.
TEST_F(CompositionTest, XfadeAtHalfWay) {
  PaintUniverse("other", OTHER);
  Do("FxOn(xfade,other,50,50,1)");
  EXPECT_EQ(DrawOverPattern(SCENE),
            Expected(Scene(), Other(), [](int t, int p) { return Sat(Sat(p - 127) + Sat(t - 128)); }));
}

// At both ends the result must be exact: no trace of the other universe at 0 percent and none of
// the scene at 100. One second is 50 steps.
TEST_F(CompositionTest, XfadeEnds) {
  PaintUniverse("other", OTHER);
  Do("FxOn(xfade,other,0,100,1)");
  EXPECT_EQ(DrawOverPattern(SCENE), Scene());
  Step(50);
  EXPECT_EQ(DrawOverPattern(SCENE), Other());
  Do("FxOn(xfade,missing,0,100,1)");  // looked up by the draw only
  EXPECT_TRUE(Exceptions().empty());
  // Drawn only for its side effect, the report of the missing universe; the picture is of no
  // interest here.
  DrawOverPattern(SCENE);
  EXPECT_EQ(Exceptions(), Messages{"Universe 'missing' to draw not found!"});
}

// Unlike xfade, the scene keeps its full strength throughout and only the added universe is
// scaled, so the end is the saturated sum and not the other picture.
TEST_F(CompositionTest, AddXfadeAtNoneAndAll) {
  PaintUniverse("other", OTHER);
  Do("FxOn(addxfade,other,0,100,1)");
  EXPECT_EQ(DrawOverPattern(SCENE), Scene());
  Step(50);
  EXPECT_EQ(DrawOverPattern(SCENE), Expected(Scene(), Other(), [](int t, int p) { return Sat(t + p); }));
  // The first instance has reached full strength by now and would add its picture to the half-way
  // result below.
  Do("FxOff(addxfade)");
  Do("FxOn(addxfade,other,50,50,1)");  // a = 127
  // With t = 100 and p = 200 this gives 100 + (200 - 127) = 173. Bytes of p up to 127 add nothing.
  EXPECT_EQ(DrawOverPattern(SCENE),
            Expected(Scene(), Other(), [](int t, int p) { return Sat(t + Sat(p - 127)); }));
}

// c is added to each mask byte and clamped, giving m; the pixel is then (p - m) + (t - (255 - m)),
// each term clamped at 0. Small m shows the other universe, large m the scene, so dark parts of
// the mask change over first.
TEST_F(CompositionTest, TfadeFollowsTheMask) {
  // Left half of the mask 0, right half 255.
  WriteBmp("mask.bmp", width, height, [this](int32_t x, int32_t) { return x < width / 2 ? 0u : 0xFFFFFFu; });
  PaintUniverse("other", OTHER);
  Do("FxInit(tfade,mask.bmp)");
  Do("FxOn(tfade,other,50,100,1)");  // level 128: c = -1
  // Drawn before the steps below and kept, so that one FxOn is checked at two levels.
  const std::vector<uint32_t> half = DrawOverPattern(SCENE);
  Step(50);  // level 256: c = -255
  const std::vector<uint32_t> full = DrawOverPattern(SCENE);
  const std::vector<uint32_t> t = Scene(), p = Other();
  for (int32_t i = 0; i < width * height; ++i) {
    // On the left, mask 0 and c = -1 clamp to m = 0, which leaves p alone. On the right, 255 - 1
    // gives m = 254, so the byte is (p - 254) + (t - 1): nearly the scene, one darker.
    const bool low = i % width < width / 2;
    // Colour bytes follow the mask; the mask's top byte is 0, so top bytes change over like mask 0.
    const uint32_t lowMix = p[i],
                   highMix =
                       PerByte(t[i], p[i], [](int tb, int pb) { return Sat(Sat(pb - 254) + Sat(tb - 1)); });
    // In the right half the three colour bytes come from the mix, but the top byte from p, because
    // the mask has 0 there.
    const uint32_t expectedHalf = low ? lowMix : ((highMix & 0xFFFFFFu) | (p[i] & 0xFF000000u));
    ASSERT_EQ(half[i], expectedHalf) << i;
    // At c = -255 even a mask byte of 255 falls to 0, so the whole frame must be the other
    // universe with no remainder of the scene.
    ASSERT_EQ(full[i], p[i]) << i;
  }
  EXPECT_TRUE(Exceptions().empty());
}

// Grey masks and colour masks: each byte follows the same byte of the mask
// (a BMP's fourth byte is 0), and FxKill frees what init took.
TEST_F(CompositionTest, TfadeGreyAndColourMasks) {
  // Both masks ramp from 0 at the left edge to 255 at the right. The second gives green its own
  // values by row, so an effect that used one mask byte for all channels would pass the first and
  // fail here.
  const std::function<uint32_t(int32_t, int32_t)> masks[] = {
      [this](int32_t x, int32_t) { return (x * 255 / (width - 1)) * 0x010101u; },
      [this](int32_t x, int32_t y) { return (x * 255 / (width - 1)) * 0x010001u | ((y * 37) & 0xFF) << 8; },
  };
  PaintUniverse("other", OTHER);
  for (const auto& mask : masks) {
    // Counted before FxInit, so that the comparison after FxKill covers both the mask and what
    // FxOn took.
    const int32_t blocks = StackHeapUsedCount();
    WriteBmp("mask.bmp", width, height, mask);
    Do("FxInit(tfade,mask.bmp)");
    Do("FxOn(tfade,other,50,50,1)");  // level 128: c = -1
    const std::vector<uint32_t> got = DrawOverPattern(SCENE), t = Scene(), p = Other();
    for (int32_t i = 0; i < width * height; ++i) {
      // The same function that wrote the file is evaluated again at this pixel's column and row.
      // The top byte is cut to 0, which makes the loop below expect p there.
      const uint32_t m = mask(i % width, i / width) & 0xFFFFFFu;
      uint32_t expected = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        // A mask byte of 100 becomes 99. With t = p = 200 the result is (200 - 99) + (200 - 156) =
        // 145.
        const int mb = Sat(static_cast<int>(m >> shift & 0xFF) - 1);
        const int tb = t[i] >> shift & 0xFF, pb = p[i] >> shift & 0xFF;
        expected |= static_cast<uint32_t>(Sat(Sat(pb - mb) + Sat(tb - (255 - mb)))) << shift;
      }
      ASSERT_EQ(got[i], expected) << i;
    }
    // The instance goes first, then the mask that FxInit loaded; each round starts again with its
    // own FxInit.
    Do("FxOff(tfade)");
    Do("FxKill(tfade)");
    EXPECT_EQ(StackHeapUsedCount(), blocks);
  }
  EXPECT_TRUE(Exceptions().empty());
}

// A failed FxInit must give back all it took up to the failure, so the block count is compared as
// well as the message.
TEST_F(CompositionTest, TfadeInitNeedsItsMask) {
  const int32_t blocks = StackHeapUsedCount();
  Do("FxInit(tfade,nomask.bmp)");
  EXPECT_EQ(Exceptions(), Messages{"can't open BMP-file in FX 'tfade'"});
  EXPECT_EQ(StackHeapUsedCount(), blocks);
}

// Script coordinates shrink by 5 in both directions: 20, 10, 60, 30 become 4, 2, 12, 6. The far
// edges are exclusive, so column 12 and row 6 still show the scene.
TEST_F(CompositionTest, CopyTakesItsRectangle) {
  PaintUniverse("other", OTHER);
  // Script space is 320 x 240: at 64 x 48 that is columns 4 .. 11 and rows 2 .. 5.
  Do("FxOn(copy,other,20,10,60,30)");
  const std::vector<uint32_t> drawn = DrawOverPattern(SCENE);
  const std::vector<uint32_t> t = Scene(), p = Other();
  for (int32_t i = 0; i < width * height; ++i) {
    const int32_t x = i % width, y = i / width;
    const bool inside = x >= 4 && x < 12 && y >= 2 && y < 6;
    ASSERT_EQ(drawn[i], inside ? p[i] : t[i]) << x << "," << y;
  }
}

// Rectangles that cover nothing are accepted without a report, and oversized ones are cut at the
// frame. The expected area is given in frame pixels with exclusive far edges; four zeros mean no
// pixel changes.
TEST_F(CompositionTest, CopyRectanglesOutsideOrEmpty) {
  PaintUniverse("other", OTHER);
  struct Case {
    const char* command;
    int x1, y1, x2, y2;  // frame pixels expected to change
  };
  // Divided by 5, the corner 300, 200 is pixel 60, 40, and the corner 10, 10 is pixel 2, 2.
  const Case cases[] = {
      {"FxOn(copy,other,60,10,20,30)", 0, 0, 0, 0},            // x1 >= x2: nothing
      {"FxOn(copy,other,300,200,9000,9000)", 60, 40, 64, 48},  // clipped at the right and bottom
      {"FxOn(copy,other,-100,-50,10,10)", 0, 0, 2, 2},         // and at the left and top
      {"FxOn(copy,other,400,0,500,240)", 0, 0, 0, 0},          // wholly outside
  };
  const std::vector<uint32_t> t = Scene(), p = Other();
  for (const Case& c : cases) {
    Do(c.command);
    const std::vector<uint32_t> drawn = DrawOverPattern(SCENE);
    for (int32_t i = 0; i < width * height; ++i) {
      const int32_t x = i % width, y = i / width;
      const bool inside = x >= c.x1 && x < c.x2 && y >= c.y1 && y < c.y2;
      ASSERT_EQ(drawn[i], inside ? p[i] : t[i]) << c.command << " at " << x << "," << y;
    }
    // A copy left on would still paint its rectangle in the next case, where those pixels are
    // expected to be the scene.
    Do("FxOff(copy)");
  }
  EXPECT_TRUE(Exceptions().empty());
}

// Switched on twice, the effects share one off-screen buffer, freed with the last instance.
TEST_F(CompositionTest, SharedBuffersAreCounted) {
  PaintUniverse("other", OTHER);
  for (const std::string on : {"FxOn(copy,other,0,0,10,10)", "FxOn(addrender,other)",
                               "FxOn(xfade,other,0,100,1)", "FxOn(addxfade,other,0,100,1)"}) {
    // Skips the five characters of "FxOn(" and reads up to the first comma: "FxOn(copy,other,..."
    // has it at position 9, so 4 characters, "copy", are taken.
    const std::string name = on.substr(5, on.find(',') - 5);
    const int32_t blocks = StackHeapUsedCount();
    Do(on);
    Do(on);
    EXPECT_EQ(StackHeapUsedCount(), blocks + 3) << on;  // two instance records, one buffer
    DrawOverPattern(SCENE);
    // One FxOff by name ends both instances, so the count must return to its start at once and not
    // after a second call.
    Do("FxOff(" + name + ")");
    EXPECT_EQ(StackHeapUsedCount(), blocks) << on;
  }
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(seen.empty()) << seen.front();
}

class RenderTextureTest : public FxTest {
 protected:
  int32_t texture = 0;
  void StartAt(int w, int h) {
    Start(w, h);
    WriteFlatBmp("tex.bmp", 16, 8, 0x123456);
    texture = LoadTexture("tex.bmp");
    ASSERT_GT(texture, 0);
    PaintUniverse("other", 33);
  }
  // Looks the slot up in the global table on each call and returns it by reference, so a test sees
  // what the effect has put there since.
  TextureSlot& Slot() { return pd3dState.textures[texture]; }
};

// The frame is reduced to 320 x 240 by dropping one row and one column in five, and placed in the
// top left corner of a 512 x 256 texture.
TEST_F(RenderTextureTest, At400x300FourOfEveryFivePixels) {
  StartAt(400, 300);
  Do("FxOn(rendertexture,other,tex)");
  ASSERT_EQ(Slot().width, 512);
  ASSERT_EQ(Slot().height, 256);
  DrawOverPattern(1);
  ASSERT_TRUE(Exceptions().empty());
  const std::vector<uint32_t> source = Pattern(33, 400 * 300);
  // Of each five source rows the second is dropped, while of each five columns it is the last.
  // Texel 5, 1 thus comes from column 5 + 1 = 6 and row 2.
  const int rows[4] = {0, 2, 3, 4};
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 512; ++x) {
      const uint32_t texel = Slot().pixels[y * 512 + x];
      const uint32_t expected =
          x < 320 && y < 240 ? source[(5 * (y / 4) + rows[y % 4]) * 400 + 5 * (x / 4) + x % 4] : 0u;
      ASSERT_EQ(texel, expected) << x << "," << y;
    }
}

// At 640 x 480 every second pixel of every second row is taken, which again fills 320 x 240. The
// source is the frame being drawn, not a universe of its own.
TEST_F(RenderTextureTest, GlobalIsTheFrameAsDrawnSoFar) {
  StartAt(640, 480);
  Do("FxOn(rendertexture,global,tex)");
  const std::vector<uint32_t> drawn = DrawOverPattern(7);
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 0; x < 320; ++x) ASSERT_EQ(Slot().pixels[y * 512 + x], drawn[2 * y * 640 + 2 * x]);
}

// FxOn accepts the size without a report; the frame size is tested when the effect draws.
TEST_F(RenderTextureTest, OtherSizesFailAtTheFirstDraw) {
  StartAt(64, 48);
  Do("FxOn(rendertexture,other,tex)");
  EXPECT_TRUE(Exceptions().empty());
  DrawOverPattern(1);
  EXPECT_EQ(Exceptions(), Messages{"Illegal resolution in FX rendertexture!"});
}

TEST_F(RenderTextureTest, OnRefusals) {
  StartAt(320, 240);
  struct Case {
    const char* command;
    const char* message;
  };
  const Case cases[] = {
      {"FxOn(rendertexture,nowhere,tex)", "Universe 'nowhere' not loaded in FX 'rendertexture'!"},
      {"FxOn(rendertexture,other,notex)", "Texture 'notex' not found in FX 'rendertexture'!"},
      {"FxOn(rendertexture,other)", "Wrong number of arguments in FX 'rendertexture'"},
  };
  // Reports and the stop flag are reset first, so that each case is judged by its own message
  // alone.
  for (const Case& c : cases) {
    seen.clear();
    scriptState.terminate = 0;
    Do(c.command);
    EXPECT_EQ(Exceptions(), Messages{c.message}) << c.command;
  }
}

TEST_F(RenderTextureTest, OffGivesTheTextureItsOwnPictureBack) {
  StartAt(320, 240);
  AddTextureRef(texture);
  // A copy by value, taken while the slot still has its own picture; Slot() itself would change
  // under the test.
  const TextureSlot before = Slot();
  const int32_t blocks = StackHeapUsedCount();
  Do("FxOn(rendertexture,other,tex)");
  DrawOverPattern(1);
  AddTextureRef(texture);  // taken and released while the effect holds the slot
  AddTextureRef(texture);
  ReleaseTexture(texture);
  Do("FxOff(rendertexture)");
  EXPECT_TRUE(Exceptions().empty());
  // Compares the pointers: the original block must come back, not a fresh copy of its picture.
  EXPECT_EQ(Slot().pixels, before.pixels);
  EXPECT_EQ(Slot().pixels[0], 0x123456u);
  EXPECT_EQ(Slot().width, 16);
  EXPECT_EQ(Slot().height, 8);
  EXPECT_EQ(Slot().texelBytes, 4);
  // Two references taken and one released during the effect leave one more than before. Putting
  // the saved slot back whole would lose that change.
  EXPECT_EQ(Slot().references, before.references + 1);
  EXPECT_EQ(StackHeapUsedCount(), blocks);
}

// The last user lets go while the effect is still on. By the end of FxOff the picture must be gone
// and the name free, not restored to a slot nobody uses.
TEST_F(RenderTextureTest, OffFreesATextureAllItsUsersReleased) {
  StartAt(320, 240);
  AddTextureRef(texture);
  Do("FxOn(rendertexture,other,tex)");
  ReleaseTexture(texture);
  Do("FxOff(rendertexture)");
  EXPECT_EQ(Slot().pixels, nullptr);
  EXPECT_EQ(FindTexture("tex"), 0);
}

// A second instance on the same texture is refused even though it has a different source, since
// each would need the slot to itself.
TEST_F(RenderTextureTest, OneTextureTakesOneInstance) {
  StartAt(320, 240);
  Do("FxOn(rendertexture,other,tex)");
  Do("FxOn(rendertexture,global,tex)");
  EXPECT_EQ(Exceptions(), Messages{"Texture 'tex' already in use by FX 'rendertexture'!"});
}

}  // namespace
