#pragma once
// Drawing the loaded world map for one camera: the eye's leaf, its visible
// set, the tree walked nearest side first, and every face that looks at the
// eye drawn once, textured with its cached surface. The z-buffer is the
// current raster target's.

#include <cstdint>

#include "bsp/bsp_world.h"

// eye = (ex, ey, ez) in engine coordinates; the view is
// BuildViewMatrix(-ex, -ey, -ez, -ea, -eb, -ec): the universe's camera values.
void DrawBsp(uint32_t* frame, float ex, float ey, float ez, float ea, float eb, float ec);

// 1 when the point (engine coordinates) is on or behind the plane, 0 in front.
// Inline: the tree walk asks it of every node and of every face of a visible leaf.
inline int SideOf(int32_t plane, const float* point) {
  const BspPlane& p = bspWorld.planes[plane];
  const float file[3] = {point[0], point[2], point[1]};
  switch (p.type) {
    case 0:
    case 1:
    case 2:
      return file[p.type] <= p.dist ? 1 : 0;
    default:
      return p.normal[0] * file[0] + p.normal[1] * file[1] + p.normal[2] * file[2] - p.dist <= 0.0f ? 1 : 0;
  }
}
int32_t Get_Player_Leaf(int32_t node);
// Expands the leaf's visible set into bspWorld.visible; -1: every leaf.
void MarkVisible(int32_t leaf);
// false after an engine exception: the draw stops.
bool Work_BSP(int32_t node);
bool work_leaf(int32_t leaf);
bool DrawFace(int32_t face);
// The camera-space position of the vertex a surfedge starts at; null after an exception.
const float* FirstVtx(int32_t surfedge);

// A face of more edges than this is drawn as a fan of pieces sharing its first
// vertex, so that clipping never passes the rasterizer's limit.
constexpr int32_t BSP_FAN_PIECE = 45;
