#pragma once
// Drawing a loaded map into a frame of its own: the raster target of the
// frame's size, a depth buffer, and a camera at a map's player start.

#include <cmath>
#include <cstdlib>
#include <regex>

#include "bsp/draw_bsp.h"
#include "bsp_fixture.h"
#include "pd3d/pd3d_state.h"

// The eye (engine coordinates: the origin raised by Quake's view height, 22) and
// the view yaw of the map's info_player_start; a Quake angle of 0 looks
// along file x, 90 along file y.
inline bool MapPlayerStart(const std::vector<unsigned char>& map, float* eye, float* yaw) {
  const int32_t at = static_cast<int32_t>(LoadLe32(map.data() + 4 + 8 * LUMP_ENTITIES)),
                length = static_cast<int32_t>(LoadLe32(map.data() + 8 + 8 * LUMP_ENTITIES));
  const std::string entities(map.begin() + at, map.begin() + at + length);
  const std::regex block(R"re(\{[^}]*"info_player_start"[^}]*\})re");
  std::smatch found;
  if (!std::regex_search(entities, found, block)) return false;
  const std::string text = found.str();
  std::smatch value;
  float x = 0, y = 0, z = 0, angle = 0;
  if (std::regex_search(text, value, std::regex(R"re("origin"\s+"([-\d.]+) ([-\d.]+) ([-\d.]+)")re"))) {
    x = std::strtof(value[1].str().c_str(), nullptr);
    y = std::strtof(value[2].str().c_str(), nullptr);
    z = std::strtof(value[3].str().c_str(), nullptr);
  }
  if (std::regex_search(text, value, std::regex(R"re("angle"\s+"([-\d.]+)")re")))
    angle = std::strtof(value[1].str().c_str(), nullptr);
  eye[0] = x;
  eye[1] = z + 22.0f;
  eye[2] = y;
  *yaw = angle * 3.14159265f / 180.0f - 3.14159265f / 2.0f;
  return true;
}

class DrawFixture : public BspFixture {
 protected:
  static constexpr float kGoldenPitch = 0.4f;  // radians down, so that the floor shows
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
