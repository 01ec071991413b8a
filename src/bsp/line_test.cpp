// Get_Obj_Leaf and TestLine. A segment is split only where it crosses a node
// plane by more than 0.1 units on both sides, so one lying in (or within 0.1
// of) a plane is tested on one side only: the front, when it touches it.

#include "bsp/line_test.h"

#include "bsp/bsp_world.h"
#include "bsp/draw_bsp.h"
#include "core/engine_exception.h"

float PlaneDistance(const BspPlane& p, const float* point) {
  const float file[3] = {point[0], point[2], point[1]};
  switch (p.type) {
    case 0:
    case 1:
    case 2:
      return file[p.type] - p.dist;
    default:
      return p.normal[0] * file[0] + p.normal[1] * file[1] + p.normal[2] * file[2] - p.dist;
  }
}

int32_t Get_Obj_Leaf(int32_t node, const float* point) {
  const BspWorld& w = bspWorld;
  // The load refuses a tree with a cycle, so this walk ends.
  for (;;) {
    if (node < 0 || node >= w.nodes.count) {
      EngineExceptionf("Error in Get_Obj_Leaf-recursion!");
      return -1;
    }
    const BspNode& n = w.nodes[node];
    const int32_t child = n.children[SideOf(n.planenum, point)];
    if (child <= 0) return ~child;
    node = child;
  }
}

int TestLine(int32_t node, const float* p1, const float* p2) {
  const BspWorld& w = bspWorld;
  if (node == -1) return 1;
  if (node < 0) return 0;
  if (node >= w.nodes.count) {
    EngineExceptionf("Error in TestLine! wrong node!");
    return 1;
  }
  const BspNode& n = w.nodes[node];
  if (n.planenum < 0 || n.planenum >= w.planes.count) {
    EngineExceptionf("Error in TestLine! wrong plane!");
    return 1;
  }
  const BspPlane& plane = w.planes[n.planenum];
  const float d1 = PlaneDistance(plane, p1), d2 = PlaneDistance(plane, p2);
  if (d1 >= -0.1f && d2 >= -0.1f) return TestLine(n.children[0], p1, p2);
  if (d1 < 0.1f && d2 < 0.1f) return TestLine(n.children[1], p1, p2);
  const float f = d1 / (d1 - d2);
  const float m[3] = {p1[0] + (p2[0] - p1[0]) * f, p1[1] + (p2[1] - p1[1]) * f, p1[2] + (p2[2] - p1[2]) * f};
  const int near = d1 < 0.0f ? 1 : 0;
  const int r = TestLine(n.children[near], p1, m);
  if (r) return r;
  return TestLine(n.children[1 - near], m, p2);
}

int LineBlocked(const float* start, const float* end) {
  return TestLine(bspWorld.models[0].headnode[0], start, end);
}
