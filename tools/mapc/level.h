#pragma once
// The level description mapc compiles (docs/formats/level.md): boxes of open
// space with their heights and textures, point lights and the player start.
// Coordinates are map units in the map file's axes: x and y across, z up.

#include <cstdint>
#include <string>
#include <vector>

struct LevelTexture {
  std::string name;  // as the map names it (1..15 characters, not starting with '+')
  std::string file;  // BMP file, relative to the description's folder
  int line = 0;
};

// A room or corridor: the open box x0..x1, y0..y1, floor..ceiling, and the
// textures (indices into Level::textures) of its floor, ceiling and walls.
struct LevelBox {
  int32_t lo[3], hi[3];
  int32_t floorTexture, ceilingTexture, wallTexture;
  int line = 0;
};

struct LevelLight {
  float origin[3];
  float radius, brightness;
  int line = 0;
};

struct LevelStart {
  float origin[3];
  float angle;  // degrees about z; 0 looks along +x, 90 along +y
  int line = 0;
};

struct Level {
  std::string path;    // the description, for messages
  std::string folder;  // where its texture files are looked up
  std::vector<LevelTexture> textures;
  std::vector<LevelBox> boxes;
  std::vector<LevelLight> lights;
  LevelStart start{};
};

// Largest coordinate a box may reach, so that every bound fits the map's
// 16-bit box fields with room for the solid shell around the level.
constexpr int32_t LEVEL_COORDINATE_LIMIT = 16000;

// Reads and checks a description; false with *error "file:line: what" (or
// "file: what" for the whole file).
bool ParseLevel(const std::string& text, const std::string& path, Level* level, std::string* error);
bool ReadLevel(const std::string& path, Level* level, std::string* error);

// True when the point lies inside (or on the border of) some box.
bool InsideOpenSpace(const Level& level, const float* point);

// The boxes (indices, in order) that no chain of joined boxes links to one
// holding the player start: rooms no one can walk into. Two boxes join where
// they overlap or share a face (touching along an edge or a corner is not enough).
std::vector<int32_t> UnreachableBoxes(const Level& level);
