#pragma once
// Clipping steps shared by the drivers. A polygon is an array of n records of
// k floats each: camera-space records start with x, y, z; screen records start
// with x, y. Every other float of a record is an attribute interpolated with
// the position. Internal to the rasterizer.

#include <cstdint>

#include "core/fixmath.h"
#include "raster/raster.h"

constexpr int MAX_RECORD = 8;  // x, y, z, texture pair, second pair, light depth
constexpr int CLIP_FLOATS = CLIP_CAPACITY * MAX_RECORD;

// The fillers' report, also given for a polygon too large for the work arrays.
constexpr const char* CLIP_TOO_MANY_VERTICES = "Wrong number of vertexes in PdDrawPoly!";

// Counts the camera-space records (stride k) behind the near plane.
int CountBehind(const float* records, int n, int k);

// Back face by the first three camera-space points (stride k): true when the
// triple product is positive or not a number.
bool IsBackFace(const float* records, int k);

// One Sutherland-Hodgman pass against z = NEAR_Z; returns the new count.
int ClipNearPlane(const float* src, int n, int k, float* dst);

// Near count and, where some vertices are behind, the near clip of the camera
// records at *poly. Returns the count left, 0 when every vertex is behind;
// after a clip *poly and *scratch have changed places.
int ClipCameraNear(float** poly, float** scratch, int n, int k);

struct WindowCounts {
  int inside = 0, left = 0, right = 0, top = 0, bottom = 0;
};

// Counts screen records inside the window and beyond each of its edges.
WindowCounts CountWindow(const float* records, int n, int k, const ClipWindow& w);

// True when every record lies beyond one and the same edge.
bool AllBeyondOneEdge(const WindowCounts& c, int n);

enum class ClipEdge { Left, Right, Top, Bottom };

// One pass against one edge of the window; returns the new count.
int ClipWindowEdge(const float* src, int n, int k, ClipEdge edge, const ClipWindow& w, float* dst);

// Clips against the edges whose count is not zero (all four when allEdges),
// in the order left, right, top, bottom, swapping *poly and *scratch after
// each pass. Returns the final count; *poly points at the result.
int ClipToWindow(float** poly, float** scratch, int n, int k, const WindowCounts& counts, const ClipWindow& w,
                 bool allEdges);
