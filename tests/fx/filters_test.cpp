// The pixel filters as the script runs them: FxInit, FxOn, FxOff and FxKill
// on small frames of known pixels, against the result their rules give.

#include <fstream>
#include <string>
#include <vector>

#include "core/image.h"
#include "fx/pixel_filters.h"
#include "fx_fixture.h"
#include "script/check.h"

namespace {

using Messages = std::vector<std::string>;

class FiltersTest : public FxTest {
 protected:
  static constexpr uint32_t SCENE = 5;  // pattern seed

  // An element that writes a depth pattern into its universe's depth buffer.
  static uint16_t DepthAt(int32_t i) {
    return static_cast<uint16_t>(i % 3 == 0 ? i % 8 : PatternPixel(9, i));
  }
  static void DrawDepth(int32_t universe, void*) {
    uint16_t* depth = scriptState.universes[universe].depthBuffer;
    for (int32_t i = 0; i < scriptState.engineWidth * scriptState.engineHeight; ++i) depth[i] = DepthAt(i);
  }
  void AddDepthElement() {
    SetElementOps(ELEMENT_BSP, ElementOps{.draw = DrawDepth});
    AppendElement(ELEMENT_BSP, nullptr);
  }

  // A fresh engine at w x h (for tables of cases), its reports forgotten.
  void Restart() {
    TearDown();
    SetUp();
    seen.clear();
    Start();
  }

  int32_t Count() const { return width * height; }
  std::vector<uint32_t> Scene() const { return Pattern(SCENE, Count()); }
  std::vector<uint32_t> Uniform(uint32_t value) {
    std::fill(frame, frame + Count(), value);
    DrawFrame();
    return std::vector<uint32_t>(frame, frame + Count());
  }
};

TEST_F(FiltersTest, ClearInvertAndTheirPlaceInTheUniverse) {
  Start();
  PaintUniverse("global", SCENE);
  Do("FxOn(clear)");  // after the paint: the frame goes black
  EXPECT_EQ(DrawOverPattern(1), std::vector<uint32_t>(Count(), 0u));
  Do("FxOff(clear)");
  Do("FxOn(invert)");
  Do("FxOn(invert)");  // two instances: back to the picture exactly
  EXPECT_EQ(DrawOverPattern(1), Scene());
  Do("FxOff(invert)");
  Do("FxOn(invert)");
  std::vector<uint32_t> inverted = Scene();
  for (uint32_t& p : inverted) p = ~p;
  EXPECT_EQ(DrawOverPattern(1), inverted);
  EXPECT_TRUE(Exceptions().empty());
}

TEST_F(FiltersTest, CueAndFogReadTheDepthOfTheirUniverse) {
  for (const char* effect : {"cue", "fog"}) {
    Restart();
    PaintUniverse("global", SCENE);
    AddDepthElement();
    Do(std::string("FxOn(") + effect + ")");
    const std::vector<uint32_t> drawn = DrawOverPattern(1);
    std::vector<uint16_t> depth(Count());
    for (int32_t i = 0; i < Count(); ++i) depth[i] = DepthAt(i);
    std::vector<uint32_t> expected = Scene();
    const bool cue = std::string(effect) == "cue";
    for (int32_t i = 0; i < Count(); ++i) {
      const int v = depth[i] / 8 > 255 ? 255 : depth[i] / 8;
      if (v == 0) continue;  // depth 0..7: left alone
      uint32_t p = expected[i] & 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        const int b = (expected[i] >> shift) & 0xFF, d = 256 - v;
        p |= static_cast<uint32_t>(cue ? std::max(0, b - d) : std::min(255, b + d)) << shift;
      }
      expected[i] = p;
    }
    EXPECT_EQ(drawn, expected) << effect;
  }
}

TEST_F(FiltersTest, EdgeOnUniformGrey) {
  Start();
  Do("FxOn(edge)");
  const std::vector<uint32_t> drawn = Uniform(0x00505050u);
  for (int32_t i = 0; i + 4 < Count(); i += 2) ASSERT_EQ(drawn[i], 0u) << i;
  for (int32_t i = 1; i < Count(); i += 2) ASSERT_EQ(drawn[i], 0x00505050u) << i;
}

TEST_F(FiltersTest, BlurShowsItsTrailAndConverges) {
  Start();
  uint32_t* spare = scriptState.spareFrame;
  std::fill(spare, spare + Count(), 0u);
  PaintUniverse("global", SCENE);
  Do("FxOn(blur)");
  EXPECT_EQ(ShownFrame(), spare);
  for (int frame = 0; frame < 10; ++frame) DrawOverPattern(1);
  EXPECT_EQ(ShownFrame(), spare);  // the frame draw showed targetFrame first, blur the trail
  const std::vector<uint32_t> scene = Scene();
  for (int32_t i = 0; i < Count(); ++i)
    for (int shift = 0; shift < 32; shift += 8) {
      const int p = (scene[i] >> shift) & 0xFF, t = (spare[i] >> shift) & 0xFF;
      ASSERT_TRUE(t <= p && t >= p - 2) << i << ": " << t << " for " << p;
    }
  Do("FxOff(blur)");
  EXPECT_EQ(ShownFrame(), frame);
}

TEST_F(FiltersTest, DitherModesAndMessages) {
  Start();
  struct Case {
    const char* command;
    const char* message;
  };
  const Case cases[] = {
      {"FxOn(dither)", "FxOn: FX 'dither' not initialized!"},
      {"FxInit(dither)", "Wrong number of arguments in FX 'dither'"},
      {"FxInit(dither,3)", "Wrong mode in FX 'dither'"},
      {"FxInit(dither,-1)", "Wrong mode in FX 'dither'"},
  };
  for (const Case& c : cases) {
    Restart();
    Do(c.command);
    EXPECT_EQ(Exceptions(), Messages{c.message}) << c.command;
  }
  // Mode 2 draws grey-blue: red = green, and blue the same or k div 8 more,
  // one k for the whole frame. The noise read stays inside a small frame's buffer.
  Restart();
  Do("FxInit(dither,2)");
  Do("FxOn(dither)");
  for (int frame = 0; frame < 20; ++frame) {
    const std::vector<uint32_t> drawn = DrawOverPattern(frame);
    int32_t lift = -1;
    for (int32_t i = 0; i < Count(); ++i) {
      const int blue = drawn[i] & 0xFF, green = (drawn[i] >> 8) & 0xFF, red = (drawn[i] >> 16) & 0xFF;
      ASSERT_EQ(red, green) << i;
      if (blue != green) {
        ASSERT_TRUE(lift < 0 || blue - green == lift) << i;
        lift = blue - green;
      }
      ASSERT_LE(lift, 15);
    }
  }
  Do("FxOff(dither)");
  Do("FxKill(dither)");
  EXPECT_TRUE(Exceptions().empty());
}

TEST_F(FiltersTest, DotArgumentsAreInScriptUnits) {
  // 8 x 8 in the 320 x 240 screen are 16 x 16 blocks at 640 x 480: 40 x 30 of
  // them, each block's centre in its colour and its corner black.
  Start(640, 480);
  auto colour = [](int bx, int by) { return 0x00400080u + (uint32_t(by) << 8) + uint32_t(bx) * 4; };
  Do("FxOn(dot,8,8)");
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) frame[y * 640 + x] = colour(x / 16, y / 16);
  DrawFrame();
  for (int by = 0; by < 30; ++by)
    for (int bx = 0; bx < 40; ++bx) {
      ASSERT_EQ(frame[(by * 16 + 8) * 640 + bx * 16 + 8], colour(bx, by)) << bx << "," << by;
      ASSERT_EQ(frame[by * 16 * 640 + bx * 16], 0u) << bx << "," << by;
    }
  EXPECT_TRUE(Exceptions().empty());
}

TEST_F(FiltersTest, DotRefusesSizesItCannotDraw) {
  // At 64 x 48 a script unit is a fifth of a pixel: width = trunc(a / 5), height likewise.
  struct Case {
    const char* command;
    const char* message;  // null: accepted
  };
  const Case cases[] = {
      {"FxOn(dot,8)", "Wrong number of arguments in FX 'dot'"},
      {"FxOn(dot,9,5)", "Wrong size in FX 'dot'"},   // width 1: the mask would divide by 0
      {"FxOn(dot,10,4)", "Wrong size in FX 'dot'"},  // height 0: the average would
      {"FxOn(dot,-20,5)", "Wrong size in FX 'dot'"},
      {"FxOn(dot,10,5)", nullptr},     // 2 x 1 blocks
      {"FxOn(dot,500,500)", nullptr},  // one block larger than the frame, clipped
      {"FxOn(dot,1e9,1e9)", nullptr},  // a mask past any block's size: no dots, no report
  };
  for (const Case& c : cases) {
    Restart();
    Do(c.command);
    EXPECT_EQ(Exceptions(), c.message ? Messages{c.message} : Messages{}) << c.command;
    if (!c.message) {
      // A single uniform block: the dot shows that colour less its mask.
      const std::vector<uint32_t> drawn = Uniform(0x00202020u);
      for (uint32_t p : drawn) ASSERT_EQ(p & 0xFF, (p >> 8) & 0xFF);
      EXPECT_EQ(drawn[0] & 0xFF000000u, 0u);
      Do("FxOff(dot)");
    }
  }
}

TEST_F(FiltersTest, ScreenBitmapCoversTheFrameScaled) {
  Start();
  // Half the frame's size, scaled up: each file pixel covers 2 x 2 frame pixels.
  WriteBmp("picture.bmp", width / 2, height / 2,
           [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 16 + y * 4096); });
  Do("FxOn(screen_bitmap,picture.bmp)");
  PaintUniverse("global", SCENE);  // drawn after the bitmap: over it
  EXPECT_EQ(DrawOverPattern(1), Scene());
  Do("FxOff(screen_bitmap)");
  PaintUniverse("global", SCENE);
  Do("FxOn(screen_bitmap,picture.bmp)");
  const std::vector<uint32_t> drawn = DrawOverPattern(1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      ASSERT_EQ(drawn[y * width + x], static_cast<uint32_t>(x / 2 * 16 + y / 2 * 4096));
  Do("FxOff(screen_bitmap)");
  EXPECT_TRUE(Exceptions().empty());

  Do("FxOn(screen_bitmap,nothere.bmp)");
  EXPECT_EQ(Exceptions(), Messages{"Error loading bitmap in FX 'screen_bitmap'"});
}

TEST_F(FiltersTest, ShineGlowsAfterBrightParts) {
  Start();
  Do("FxOn(shine)");
  EXPECT_EQ(Exceptions(), Messages{"FxOn: FX 'shine' not initialized!"});
  Restart();
  Do("FxInit(shine)");
  Do("FxOn(shine)");
  // 200 feeds 24 - 8 = 16 per frame into the glow, which the next frame adds.
  EXPECT_EQ(Uniform(0x00C8C8C8u), std::vector<uint32_t>(Count(), 0x00C8C8C8u));
  EXPECT_EQ(Uniform(0x00C8C8C8u), std::vector<uint32_t>(Count(), 0x00D8D8D8u));
  EXPECT_EQ(Uniform(0x00C8C8C8u), std::vector<uint32_t>(Count(), 0x00E8E8E8u));
  // A dark picture sees the glow fade by 8 a frame: 48 left, shown, then 40.
  EXPECT_EQ(Uniform(0x00101010u), std::vector<uint32_t>(Count(), 0x00404040u));
  EXPECT_EQ(Uniform(0x00101010u), std::vector<uint32_t>(Count(), 0x00383838u));
  Do("FxOff(shine)");
  Do("FxKill(shine)");
  EXPECT_TRUE(Exceptions().empty());
}

TEST_F(FiltersTest, GlanzLightsWhitePixelsInsideTheBorder) {
  Start(64, 48);
  Do("FxOn(glanz)");
  std::fill(frame, frame + Count(), 0x00101010u);
  frame[20 * 64 + 30] = 0x00FFFFFFu;
  frame[44 * 64 + 60] = 0x00FFFFFFu;  // in the border: ignored
  frame[3 * 64 + 3] = 0xFFFFFFFFu;    // not pure white
  DrawFrame();
  uint8_t spot[GLANZ_SPOT_SIZE * GLANZ_SPOT_SIZE];
  BuildGlanzSpot(spot);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      uint32_t expected = 0x00101010u;
      if (x == 30 && y == 20) expected = 0x00FFFFFFu;
      if (x == 60 && y == 44) expected = 0x00FFFFFFu;
      if (x == 3 && y == 3) expected = 0xFFFFFFFFu;
      const int sx = x - 30 + 16, sy = y - 20 + 16;
      if (sx >= 0 && sx < 32 && sy >= 0 && sy < 32 && !(x == 30 && y == 20)) {
        const uint32_t g = spot[sy * 32 + sx];
        expected = (expected & 0xFF000000u) | (0x10 + g) * 0x010101u;
      }
      ASSERT_EQ(frame[y * 64 + x], expected) << x << "," << y;
    }
  Do("FxOff(glanz)");
  EXPECT_TRUE(Exceptions().empty());
}

TEST_F(FiltersTest, CheckModeReportsWhatTheFiltersWouldRefuse) {
  Start();
  WriteBmp("picture.bmp", 8, 8, [](int32_t, int32_t) { return 0u; });
  WriteFile("broken.bmp", std::vector<unsigned char>{'B', 'M', 1, 2, 3});
  EXPECT_EQ(
      Check("FxInit(dither,3)\n"
            "FxOn(dot,1,8)\n"
            "FxOn(dot,0.5,8)\n"
            "FxOn(dot,8,8)\n"
            "FxOn(screen_bitmap,missing.bmp)\n"
            "FxOn(screen_bitmap,broken.bmp)\n"
            "FxOn(screen_bitmap,picture.bmp)\n"
            "FxInit(schwab,broken.bmp)\n"
            "FxInit(schwab,picture.bmp)\n"
            "Terminate()\n"),
      (Messages{
          "test.scr:1: FxInit(dither,3): Wrong mode in FX 'dither'",
          // A frame size is chosen only when the show starts: each one it offers is tried.
          "test.scr:2: FxOn(dot,1,8): Wrong size in FX 'dot' (at 400 x 300, 320 x 240)",
          "test.scr:3: FxOn(dot,0.5,8): Wrong size in FX 'dot' (at 640 x 480, 400 x 300, 320 x 240)",
          "test.scr:5: FxOn(screen_bitmap,missing.bmp): File 'missing.bmp' not found on disk or in the "
          "archive!",
          "test.scr:6: FxOn(screen_bitmap,broken.bmp): Error loading bitmap in FX 'screen_bitmap'",
          "test.scr:8: FxInit(schwab,broken.bmp): can't open file in FX 'schwab'",
          // The effects left on: Terminate cannot remove "global".
          "test.scr:10: Terminate(): Still Elements of type 'FX' in Universe 'global' in KillUniverse! (FX "
          "dot is still in it on every way here)",
      }));
}

}  // namespace
