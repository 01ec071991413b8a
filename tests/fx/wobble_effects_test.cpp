// "cschwab" and "schwab" as the script runs them.

#include <string>
#include <vector>

#include "fx/wobble.h"
#include "fx_fixture.h"
#include "pd3d/saturate.h"

namespace {

using Messages = std::vector<std::string>;

class WobbleEffectsTest : public FxTest {
 protected:
  static constexpr uint32_t SCENE = 7;  // pattern seed
  void SetUp() override {
    FxTest::SetUp();
    Start();
    PaintUniverse("global", SCENE);
  }
  // A fresh engine, its reports forgotten.
  void Restart() {
    TearDown();
    SetUp();
    seen.clear();
  }

  int32_t Count() const { return width * height; }
  std::vector<uint32_t> Scene() const { return Pattern(SCENE, Count()); }
  // A grey map whose byte at (x, y) is (x * 7 + y * 3) mod 200, at frame size.
  void WriteGreyMap(const std::string& name) {
    std::vector<unsigned char> indices(static_cast<size_t>(Count()));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        indices[y * width + x] = static_cast<unsigned char>((x * 7 + y * 3) % 200);
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
    WriteFile(name, BuildBmp8(width, height, indices, palette));
  }
  uint8_t MapAt(int32_t i) const { return static_cast<uint8_t>((i % width * 7 + i / width * 3) % 200); }
};

TEST_F(WobbleEffectsTest, CschwabAtFullLevelLeavesThePicture) {
  Do("FxOn(cschwab,100,100,2)");
  EXPECT_EQ(DrawOverPattern(1), Scene());
  Step(30);
  EXPECT_EQ(DrawOverPattern(1), Scene());
  EXPECT_TRUE(Exceptions().empty());
}

TEST_F(WobbleEffectsTest, CschwabFadesOutOfItsWobble) {
  Do("FxOn(cschwab,0,100,1)");
  // At 0 % rows move by up to 240 pixels: this small frame is mostly black.
  const std::vector<uint32_t> wobbled = DrawOverPattern(1);
  EXPECT_NE(wobbled, Scene());
  EXPECT_GT(std::count(wobbled.begin(), wobbled.end(), 0u), Count() / 4);
  Step(25);  // half way: rows still move by up to 120 pixels
  EXPECT_NE(DrawOverPattern(1), Scene());
  Step(25);  // 50 steps: the end level
  EXPECT_EQ(DrawOverPattern(1), Scene());
  // It stays there: a level running on past 100 % would wobble again.
  Step(50);
  EXPECT_EQ(DrawOverPattern(1), Scene());
}

TEST_F(WobbleEffectsTest, CschwabOverNoTimeStartsAtItsEnd) {
  Do("FxOn(cschwab,0,100,0)");
  EXPECT_EQ(DrawOverPattern(1), Scene());
  Step(5);
  EXPECT_EQ(DrawOverPattern(1), Scene());
  Do("FxOff(cschwab)");
  Do("FxOn(cschwab,0,100)");
  EXPECT_EQ(Exceptions(), Messages{"Wrong number of arguments in FX 'cschwab'"});
}

TEST_F(WobbleEffectsTest, SchwabAddsItsMapAsLight) {
  Do("FxOn(schwab)");
  EXPECT_EQ(Exceptions(), Messages{"FxOn: FX 'schwab' not initialized!"});
  Restart();
  Do("FxInit(schwab,missing.bmp)");
  EXPECT_EQ(Exceptions(), Messages{"can't open file in FX 'schwab'"});

  Restart();
  WriteGreyMap("map.bmp");
  Do("FxInit(schwab,map.bmp)");
  Do("FxOn(schwab)");
  // Right after set-up the map is darkened away: nothing is added.
  EXPECT_EQ(DrawOverPattern(1), Scene());
  // 237 steps on the level is just below pi / 2: the waves are still and the
  // map is fully bright, added byte by byte to the colour bytes.
  Step(237);
  const std::vector<uint32_t> drawn = DrawOverPattern(1);
  const std::vector<uint32_t> scene = Scene();
  for (int32_t i = 0; i < Count(); ++i) {
    const uint32_t g = MapAt(i);
    uint32_t expected = scene[i] & 0xFF000000u;
    if (g == 0)
      expected = scene[i];
    else
      for (int shift = 0; shift < 24; shift += 8)
        expected |= std::min<uint32_t>(255, ((scene[i] >> shift) & 0xFF) + g) << shift;
    ASSERT_EQ(drawn[i], expected) << i;
  }
  Do("FxOff(schwab)");
  Do("FxKill(schwab)");
  EXPECT_TRUE(Exceptions().empty());
}

TEST_F(WobbleEffectsTest, BothWobblesOnAtOnceKeepTheirOwnBuffers) {
  WriteGreyMap("map.bmp");
  Do("FxInit(schwab,map.bmp)");
  Do("FxOn(schwab)");
  Step(237);
  const std::vector<uint32_t> schwabAlone = DrawOverPattern(1);
  // cschwab at 100 % after schwab changes nothing; switching it on and off
  // leaves schwab's table and buffers as they were.
  Do("FxOn(cschwab,100,100,1)");
  EXPECT_EQ(DrawOverPattern(1), schwabAlone);
  Do("FxOff(cschwab)");
  EXPECT_EQ(DrawOverPattern(1), schwabAlone);
  Do("FxOn(cschwab,0,0,1)");
  Do("FxOn(cschwab,0,0,1)");  // a second instance shares the first one's buffers
  EXPECT_NE(DrawOverPattern(1), schwabAlone);
  Do("FxOff(cschwab)");
  EXPECT_EQ(DrawOverPattern(1), schwabAlone);
  Do("FxOff(schwab)");
  Do("FxKill(schwab)");
  EXPECT_TRUE(Exceptions().empty());
}

TEST_F(WobbleEffectsTest, SchwabRunsADay) {
  WriteGreyMap("map.bmp");
  Do("FxInit(schwab,map.bmp)");
  Do("FxOn(schwab)");
  constexpr int32_t DAY = 24 * 3600 * 50;
  Step(DAY);
  float level = -0.8f;
  for (int32_t i = 0; i < DAY; ++i) level += 0.01f;
  // The frame is the wobble at that level: the map shifted by the waves of
  // the level, added as light (the waves' phase has its own test).
  int32_t table[SINE_TABLE_SIZE];
  FillSineTable(table);
  std::vector<uint8_t> map(Count()), rows(Count()), columns(Count());
  for (int32_t i = 0; i < Count(); ++i) map[i] = MapAt(i);
  for (int frame = 0; frame < 3; ++frame, level += 0.01f, Step(1)) {
    const WobbleWaves waves = SchwabWaves(level);
    ShiftRows(table, waves.rows, map.data(), rows.data(), width, height);
    ShiftColumns(table, waves.columns, rows.data(), columns.data(), width, height, waves.darken);
    std::vector<uint32_t> expected = Scene();
    AddGreyRect(expected.data(), width, height, 0, 0, columns.data(), width, height);
    ASSERT_EQ(DrawOverPattern(1), expected) << frame;
  }
  EXPECT_TRUE(Exceptions().empty());
}

}  // namespace
