#pragma once
// Queries on the loaded map's BSP tree for the shadowed dynamic light: the
// leaf holding a point, and whether a segment runs through solid space. Solid
// space is leaf 0; every other leaf is open whatever its contents say. Points
// are engine coordinates.

#include <cstdint>

#include "bsp/bsp_world.h"

// Signed distance of a point from the plane (file coordinates); its sign is SideOf's test.
float PlaneDistance(const BspPlane& plane, const float* point);
// The leaf holding the point, from the node down; -1 after an engine exception.
int32_t Get_Obj_Leaf(int32_t node, const float* point);
// Non-zero when the segment p1-p2 meets solid space below the node (a child
// value: <= -1 a leaf), 0 when it stays in open leaves.
int TestLine(int32_t node, const float* p1, const float* p2);
// TestLine from model 0's head node.
int LineBlocked(const float* start, const float* end);
