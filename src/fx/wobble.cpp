// The wobble distortions' sine table, wave parameters and row and column
// shifts.

#include "fx/wobble.h"

#include <cmath>
#include <cstring>

#include "core/fixmath.h"

void FillSineTable(int32_t* table) {
  for (int32_t c = 0; c < SINE_TABLE_SIZE; ++c)
    table[c] = static_cast<int32_t>(std::trunc(std::sin(c * (1.0 / 2048) * 6.283) * 65536.0));
}

namespace {

// A shift limited to -limit..limit: any shift of a whole line or more moves
// only black in, so nothing wider is needed and the sums below stay small.
int32_t Limited(int64_t shift, int32_t limit) {
  if (shift > limit) return limit;
  if (shift < -limit) return -limit;
  return static_cast<int32_t>(shift);
}

// 64-bit throughout: out-of-range parameters (a level far outside 0..100 %)
// give black lines, never an overflow.
int64_t WaveShiftOf(const int32_t* table, const WaveShift& wave, int32_t n, int32_t extraPhase) {
  const int64_t position = (int64_t{n} * wave.frequency) >> 10;
  const int32_t index = static_cast<int32_t>((position + wave.phase + extraPhase) & (SINE_TABLE_SIZE - 1));
  return (int64_t{table[index]} * wave.amplitude) >> 16;
}

constexpr int32_t COLUMN_PHASE = 1000;
constexpr int32_t COLUMN_CHUNK = 256;  // columns whose shifts are worked out at once

template <typename Pixel>
void ShiftRowsOf(const int32_t* table, const WaveShift& wave, const Pixel* source, Pixel* destination,
                 int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; ++y) {
    const int32_t s = Limited(WaveShiftOf(table, wave, y, 0), width);
    const Pixel* from = source + int64_t{y} * width;
    Pixel* to = destination + int64_t{y} * width;
    // Columns x with 0 <= x + s < width are copied, the rest are black.
    const int32_t first = s < 0 ? -s : 0;
    const int32_t last = s > 0 ? width - s : width;  // one past
    const int32_t end = last > first ? last : first;
    std::memset(to, 0, sizeof(Pixel) * first);
    if (end > first) std::memcpy(to + first, from + first + s, sizeof(Pixel) * (end - first));
    std::memset(to + end, 0, sizeof(Pixel) * (width - end));
  }
}

template <typename Pixel, typename Copy>
void ShiftColumnsOf(const int32_t* table, const WaveShift& wave, const Pixel* source, Pixel* destination,
                    int32_t width, int32_t height, Copy copy) {
  int32_t shifts[COLUMN_CHUNK];
  for (int32_t x0 = 0; x0 < width; x0 += COLUMN_CHUNK) {
    const int32_t columns = width - x0 < COLUMN_CHUNK ? width - x0 : COLUMN_CHUNK;
    for (int32_t i = 0; i < columns; ++i)
      shifts[i] = Limited(WaveShiftOf(table, wave, x0 + i, COLUMN_PHASE), height);
    for (int32_t y = 0; y < height; ++y) {
      Pixel* to = destination + int64_t{y} * width + x0;
      for (int32_t i = 0; i < columns; ++i) {
        const int32_t from = y + shifts[i];
        to[i] = from >= 0 && from < height ? copy(source[int64_t{from} * width + x0 + i]) : Pixel{0};
      }
    }
  }
}

}  // namespace

int32_t WaveOffset(const int32_t* table, const WaveShift& wave, int32_t n) {
  return Limited(WaveShiftOf(table, wave, n, 0), INT32_MAX);
}

void ShiftRows(const int32_t* table, const WaveShift& wave, const uint32_t* source, uint32_t* destination,
               int32_t width, int32_t height) {
  ShiftRowsOf(table, wave, source, destination, width, height);
}

void ShiftRows(const int32_t* table, const WaveShift& wave, const uint8_t* source, uint8_t* destination,
               int32_t width, int32_t height) {
  ShiftRowsOf(table, wave, source, destination, width, height);
}

void ShiftColumns(const int32_t* table, const WaveShift& wave, const uint32_t* source, uint32_t* destination,
                  int32_t width, int32_t height) {
  ShiftColumnsOf(table, wave, source, destination, width, height, [](uint32_t p) { return p; });
}

void ShiftColumns(const int32_t* table, const WaveShift& wave, const uint8_t* source, uint8_t* destination,
                  int32_t width, int32_t height, int32_t darken) {
  ShiftColumnsOf(table, wave, source, destination, width, height,
                 [darken](uint8_t b) { return static_cast<uint8_t>(b > darken ? b - darken : 0); });
}

namespace {

constexpr float PI = 3.14159265f;

// Amplitudes and frequencies from the strength k (0..2): R = 100 k, S = 3500 k.
WobbleWaves WavesOf(float k, int64_t phase, float rowAmplitude, float rowFrequency, float columnAmplitude) {
  const float r = 100.0f * k, s = 3500.0f * k;
  WobbleWaves w{};
  w.rows.phase = w.columns.phase = static_cast<int32_t>(phase & (SINE_TABLE_SIZE - 1));
  w.rows.amplitude = TruncToInt(rowAmplitude * r);
  w.rows.frequency = TruncToInt(rowFrequency * s);
  w.columns.amplitude = TruncToInt(columnAmplitude * r);
  w.columns.frequency = TruncToInt(s);
  return w;
}

// trunc(factor x u^2) for a phase, reduced modulo the table: the product is
// formed exactly (a float squared fits a long double's mantissa) and in 64
// bits, so a level that has grown for hours still gives a moving phase.
int64_t PhaseOf(float factor, float u) {
  const long double value = static_cast<long double>(factor) * u * u;
  if (!(value < 9.0e18L)) return 0;  // not a number, or beyond 64 bits
  return static_cast<int64_t>(value) & (SINE_TABLE_SIZE - 1);
}

}  // namespace

WobbleWaves CschwabWaves(float level) {
  const float u = level + PI + PI / 2.0f;
  const float k = 1.0f - std::sin(u);
  return WavesOf(k, PhaseOf(2.5f * 160.0f, u), 1.2f, 0.9f, 1.1f);
}

WobbleWaves SchwabWaves(float level) {
  const float sine = std::sin(level);
  WobbleWaves w = WavesOf(1.0f - sine, PhaseOf(160.0f, level), 1.1f, 0.9f, 1.0f);
  float m = 170.0f - 270.0f * sine;
  if (m < 0.0f) m = 0.0f;
  if (m > 255.0f) m = 255.0f;
  w.darken = TruncToInt(m);
  return w;
}
