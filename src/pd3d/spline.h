#pragma once
// The spline channel shared by camera paths, object key tracks and bone
// animations: a natural cubic spline (second derivative 0 at both ends)
// through n keys with non-decreasing times T (T[0] = 0) and values Y.
//
//   PrepareSpline(n, S, T, Y)    fills the n records of S (n >= 1)
//   EvalSpline(n, S, T, Y, t)    the value at t: 0 for n = 0, Y[0] for n = 1;
//                                t past T[n-1] is held at T[n-1], t before
//                                T[0] extends the first segment
//
// With two keys the curve is linear. Two keys that share a time (h = 0) give
// Y[0] at every t, on purpose: the evaluation would divide by zero.

#include <cstdint>

#include "pd3d/records.h"

void PrepareSpline(int32_t n, TrackSpline* splines, const float* times, const float* values);
float EvalSpline(int32_t n, const TrackSpline* splines, const float* times, const float* values, float t);

// Whether durations (entry i = time from key i-1 to key i, entry 0 unused)
// suit a spline: with three keys or more every interval must be positive,
// since PrepareSpline divides by each; two keys may share a time.
bool SplineDurationsValid(int32_t n, const float* durations);
// Key times from such durations: times[0] = 0, times[i] = times[i-1] + durations[i].
void KeyTimesFromDurations(int32_t n, const float* durations, float* times);
