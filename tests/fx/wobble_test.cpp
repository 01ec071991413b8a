// The wobbles' sine table, shifts and wave parameters.

#include "fx/wobble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

class WobbleTest : public ::testing::Test {
 protected:
  void SetUp() override { FillSineTable(table); }
  int32_t table[SINE_TABLE_SIZE];
};

TEST_F(WobbleTest, SineTableUsesItsOwnTwoPi) {
  EXPECT_EQ(table[0], 0);
  // sin(512 / 2048 x 6.283) is just below 1 (6.283 < 2 pi), so trunc gives 65535.
  EXPECT_EQ(table[512], 65535);
  EXPECT_EQ(table[1536], -65535);
  EXPECT_EQ(table[1024], 6);  // 6.283 / 2 falls short of pi: sin(3.1415) x 65536 = 6.07
  EXPECT_LT(table[2047], 0);
}

TEST_F(WobbleTest, RowShiftMovesRowsAndBlanksWhatComesIn) {
  constexpr int32_t WIDTH = 8, HEIGHT = 2;
  uint32_t source[WIDTH * HEIGHT], destination[WIDTH * HEIGHT];
  for (int i = 0; i < WIDTH * HEIGHT; ++i) source[i] = 100 + i;
  // Frequency 0: every row reads T[phase]. At 512, 65535 x 3 / 65536 floors to 2
  // (left by 2); at 1536 it floors to -3 (right by 3).
  struct Case {
    int32_t phase, shift;
  };
  for (const Case& c : {Case{512, 2}, Case{1536, -3}, Case{0, 0}}) {
    ShiftRows(table, WaveShift{c.phase, 3, 0}, source, destination, WIDTH, HEIGHT);
    for (int y = 0; y < HEIGHT; ++y)
      for (int x = 0; x < WIDTH; ++x) {
        const int from = x + c.shift;
        const uint32_t expected = from >= 0 && from < WIDTH ? source[y * WIDTH + from] : 0u;
        ASSERT_EQ(destination[y * WIDTH + x], expected) << c.phase << ": " << x << "," << y;
      }
  }
  // A shift wider than the picture leaves it black.
  ShiftRows(table, WaveShift{512, 1000, 0}, source, destination, WIDTH, HEIGHT);
  for (uint32_t p : destination) EXPECT_EQ(p, 0u);
}

TEST_F(WobbleTest, ShiftFollowsTheLineThroughTheTable) {
  // Frequency 1024 steps one table entry per line; 2048 two.
  for (int32_t n : {0, 1, 5, 300}) {
    EXPECT_EQ(WaveOffset(table, WaveShift{7, 240, 1024}, n), (int64_t{table[(n + 7) % 2048]} * 240) >> 16);
    EXPECT_EQ(WaveOffset(table, WaveShift{7, 240, 2048}, n),
              (int64_t{table[(2 * n + 7) % 2048]} * 240) >> 16);
  }
  // A phase outside the table wraps round it.
  EXPECT_EQ(WaveOffset(table, WaveShift{512 + 2048 * 5, 3, 0}, 0), 2);
  EXPECT_EQ(WaveOffset(table, WaveShift{512 - 2048 * 5, 3, 0}, 0), 2);
}

TEST_F(WobbleTest, ColumnShiftIsAThousandEntriesOnAndDarkensBytes) {
  constexpr int32_t WIDTH = 3, HEIGHT = 6;
  uint8_t source[WIDTH * HEIGHT], destination[WIDTH * HEIGHT];
  for (int i = 0; i < WIDTH * HEIGHT; ++i) source[i] = static_cast<uint8_t>(10 * i + 5);
  // Phase 1560 + 1000 = 2560 = 512 in the table: every column moves up by 2.
  ShiftColumns(table, WaveShift{1560, 3, 0}, source, destination, WIDTH, HEIGHT, 30);
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x) {
      const int from = y + 2;
      const int expected = from < HEIGHT ? std::max(0, source[from * WIDTH + x] - 30) : 0;
      ASSERT_EQ(destination[y * WIDTH + x], expected) << x << "," << y;
    }
  uint32_t wide[WIDTH * HEIGHT], out[WIDTH * HEIGHT];
  for (int i = 0; i < WIDTH * HEIGHT; ++i) wide[i] = 0xFF000000u + i;
  ShiftColumns(table, WaveShift{536, 3, 0}, wide, out, WIDTH, HEIGHT);  // 1536: down by 3
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x) ASSERT_EQ(out[y * WIDTH + x], y < 3 ? 0u : wide[(y - 3) * WIDTH + x]);
}

TEST_F(WobbleTest, CschwabStrengthFollowsTheLevel) {
  constexpr float PI = 3.14159265f;
  const WobbleWaves full = CschwabWaves(0.0f);  // 0 %: k = 2
  EXPECT_EQ(full.rows.amplitude, 240);
  EXPECT_EQ(full.rows.frequency, 6300);
  EXPECT_EQ(full.columns.amplitude, 220);
  EXPECT_EQ(full.columns.frequency, 7000);
  EXPECT_EQ(full.rows.phase, 690);  // trunc(400 x (3 pi / 2)^2) = 8882, modulo 2048
  EXPECT_EQ(full.columns.phase, 690);
  const WobbleWaves still = CschwabWaves(PI);  // 100 %: k = 0
  EXPECT_EQ(still.rows.amplitude, 0);
  EXPECT_EQ(still.columns.amplitude, 0);
  // A level no script sends (a huge percentage) gives a valid phase, no overflow.
  const WobbleWaves wild = CschwabWaves(1.0e30f);
  EXPECT_GE(wild.rows.phase, 0);
  EXPECT_LT(wild.rows.phase, 2048);
}

TEST_F(WobbleTest, SchwabDarkensAwayAtItsStart) {
  const WobbleWaves start = SchwabWaves(-0.8f);
  EXPECT_EQ(start.darken, 255);  // 170 + 270 x 0.717 is over 255
  const WobbleWaves bright = SchwabWaves(1.2f);
  EXPECT_EQ(bright.darken, 0);
  const WobbleWaves calm = SchwabWaves(3.14159265f / 2.0f);
  EXPECT_EQ(calm.rows.amplitude, 0);
  EXPECT_EQ(calm.columns.amplitude, 0);
  EXPECT_EQ(SchwabWaves(0.0f).rows.amplitude, 110);
  EXPECT_EQ(SchwabWaves(0.0f).columns.amplitude, 100);
  EXPECT_EQ(SchwabWaves(0.0f).rows.frequency, 3150);
}

// trunc(160 L^2) modulo 2048 from the float's exact value M x 2^E, in 128 bits.
int32_t ExactPhase(float level) {
  int exponent;
  const float mantissa = std::frexp(level, &exponent);             // level = mantissa x 2^exponent
  const auto m = static_cast<__int128>(std::ldexp(mantissa, 24));  // level = m x 2^(exponent - 24)
  const int shift = 2 * (24 - exponent);                           // L^2 = m^2 / 2^shift
  const __int128 scaled = 160 * m * m;
  const __int128 whole = shift >= 0 ? scaled >> shift : scaled << -shift;
  return static_cast<int32_t>(whole % 2048);
}

TEST_F(WobbleTest, SchwabPhaseAfterADayOfSteps) {
  float level = -0.8f;
  constexpr int64_t DAY = int64_t{24} * 3600 * 50;
  for (int64_t step = 0; step < DAY; ++step) level += 0.01f;
  ASSERT_GT(level, 40000.0f);  // 160 L^2 is far beyond 32 bits
  // The phase keeps moving with the level and matches the exact product.
  int32_t previous = -1, changes = 0;
  for (int i = 0; i < 20; ++i, level += 0.01f) {
    const WobbleWaves w = SchwabWaves(level);
    ASSERT_EQ(w.rows.phase, ExactPhase(level)) << level;
    EXPECT_EQ(w.columns.phase, w.rows.phase);
    if (w.rows.phase != previous) ++changes;
    previous = w.rows.phase;
  }
  EXPECT_GT(changes, 10);
}

}  // namespace
