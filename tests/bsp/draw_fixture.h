#pragma once
// Drawing a loaded map into a frame of its own: the raster target of the
// frame's size, a depth buffer, and a camera at a map's player start.

#include <cmath>
#include <cstdlib>

#include "bsp/draw_bsp.h"
#include "bsp/entities.h"
#include "bsp_fixture.h"
#include "pd3d/pd3d_state.h"

// The eye (engine coordinates: the origin raised by Quake's view height, 22) and
// the view yaw of the map's info_player_start, read by the entities reader.
inline bool MapPlayerStart(const std::vector<unsigned char>& map, float* eye, float* yaw) {
  const int32_t at = static_cast<int32_t>(LoadLe32(map.data() + 4 + 8 * LUMP_ENTITIES)),
                length = static_cast<int32_t>(LoadLe32(map.data() + 8 + 8 * LUMP_ENTITIES));
  std::vector<BspEntity> entities;
  std::string error;
  BspStart start;
  if (!ParseBspEntities(
          std::string_view(reinterpret_cast<const char*>(map.data()) + at, static_cast<size_t>(length)),
          &entities, &error) ||
      !FindPlayerStart(entities, &start))
    return false;
  for (int i = 0; i < 3; ++i) eye[i] = start.eye[i];
  *yaw = start.yaw;
  return true;
}

class DrawFixture : public BspFixture {
 protected:
  static constexpr float GOLDEN_PITCH = 0.4f;  // radians down, so that the floor shows
  std::vector<uint32_t> frame;
  std::vector<int16_t> depth;
  int width = 0, height = 0;

  void StartFrame(int w, int h) {
    width = w;
    height = h;
    Pd3dStateReset();
    SetRasterViewport(w, h);
    raster.projectionFactor = static_cast<float>(w / 2);
    frame.assign(static_cast<size_t>(w) * h, 0);
    depth.assign(static_cast<size_t>(w) * h, 0);
    raster.target.zBuffer = depth.data();
  }

  // Clears frame and depth, then draws the map from the eye (engine
  // coordinates) turned by yaw about the vertical axis and tilted down by pitch.
  void Draw(const float* eye, float yaw, float pitch = 0.0f, uint32_t background = 0x00FF00FF) {
    std::fill(frame.begin(), frame.end(), background);
    std::fill(depth.begin(), depth.end(), 0);
    DrawBsp(frame.data(), eye[0], eye[1], eye[2], pitch, -yaw, 0.0f);
  }

  static bool PlayerStart(const std::vector<unsigned char>& map, float* eye, float* yaw) {
    return MapPlayerStart(map, eye, yaw);
  }
};
