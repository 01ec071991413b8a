#pragma once
// What bonwrite computes for a description: vertices carried by the nearest
// segment, and the pair angles that leave a segment untwisted at rest.

#include <cstdint>
#include <vector>

#include "lib/bon_writer.h"

// Appends every skin vertex listed by no pair to the pair among autoPairs
// whose segment (at the bind positions) lies nearest; the first on a tie.
// skin: 3 floats per skin vertex, in skin-vertex order.
void CarryByNearestSegment(BonOutFile& file, const std::vector<int32_t>& autoPairs,
                           const std::vector<float>& skin);

// Angles A and B whose up direction is the local y axis of the pair's frame
// at rest, so that posing at the bind positions turns the segment by 0.
void RestAngles(const float* p, const float* q, float* angleA, float* angleB);
