#pragma once
// Light maps from the level's point lights: each sample of a face gets the
// light of every light within its radius that is on the face's open side and
// that a straight line from the sample reaches through open space (a segment
// test through the tree), so walls cast shadows.
//
// Samples are bytes as the map stores them (the engine inverts them into
// colour-table levels: 0 is the darkest level 255, 60 the texture's own
// colours at level 195, 255 the brightest level 0). A light adds
// brightness x (1 - distance / radius) x (1 + cos(incidence)) / 2 x 60 / 128,
// so a brightness of 128 shows a face right at the light in its texture's own
// colours. A level without any light is drawn at level 195 everywhere.

#include <cstdint>
#include <vector>

#include "level.h"
#include "map_build.h"

// Sample byte of every face of a level without lights: level 195.
constexpr unsigned char UNLIT_LEVEL_SAMPLE = 60;

// Where a face's samples lie: sample (k, j) is at surface position
// (minsS + 16 k, minsT + 16 j) of the face's texture axes (one texel per
// unit, offsets 0), as the engine's surface builder reads them.
struct LightGrid {
  float sAxis[3], tAxis[3];
  int32_t minsS, minsT;
  int32_t columns, rows;
};

// The face's columns x rows samples, row by row.
std::vector<unsigned char> LightFace(const Level& level, const CompiledMap& map, const MapFace& face,
                                     const LightGrid& grid);

// True when the segment from a to b runs through open space only (points
// on a plane between open and solid space count as open).
bool SegmentIsOpen(const CompiledMap& map, const double* a, const double* b);
