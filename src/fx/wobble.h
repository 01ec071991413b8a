#pragma once
// The wobble distortions' common parts: the sine table and the row and
// column shifts that bend a picture with it. Pixels moved in from outside the
// picture are black (0).

#include <cstdint>

constexpr int32_t SINE_TABLE_SIZE = 2048;

// T[c] = trunc(sin(c / 2048 x 6.283) x 65536), c = 0..2047.
void FillSineTable(int32_t* table);

// One wave: the shift of row (or column) n is
// floor(T[(floor(n x frequency / 1024) + phase) mod 2048] x amplitude / 65536).
struct WaveShift {
  int32_t phase;
  int32_t amplitude;
  int32_t frequency;
};

// Shift of line n (row y for the row shift, column x for the column shift,
// whose phase is 1000 further on).
int32_t WaveOffset(const int32_t* table, const WaveShift& wave, int32_t n);

// Row shift: destination (y, x) := source (y, x + s(y)), 0 outside the row.
void ShiftRows(const int32_t* table, const WaveShift& wave, const uint32_t* source, uint32_t* destination,
               int32_t width, int32_t height);
void ShiftRows(const int32_t* table, const WaveShift& wave, const uint8_t* source, uint8_t* destination,
               int32_t width, int32_t height);
// Column shift: destination (y, x) := source (y + s(x), x), 0 outside the
// column; the byte form also takes darken off every copied byte, floor 0.
void ShiftColumns(const int32_t* table, const WaveShift& wave, const uint32_t* source, uint32_t* destination,
                  int32_t width, int32_t height);
void ShiftColumns(const int32_t* table, const WaveShift& wave, const uint8_t* source, uint8_t* destination,
                  int32_t width, int32_t height, int32_t darken);

// The waves of one frame.
struct WobbleWaves {
  WaveShift rows;
  WaveShift columns;
  int32_t darken;  // schwab only: 0..255
};

// cschwab at level (radians: 0 at 0 %, pi at 100 %).
WobbleWaves CschwabWaves(float level);
// schwab at level (grows by 0.01 each step without end).
WobbleWaves SchwabWaves(float level);
