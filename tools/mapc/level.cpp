/*
 * Turns the text of a level description into a checked Level and answers questions about its boxes
 * of open space. ReadLevel loads the bytes and passes them to ParseLevel, which cuts the text into
 * lines and words and hands them to one Parser that fills the Level and stops at the first
 * failure. Texture names become indices as soon as a box is read, so textures must come before
 * their users. Lights and the start are tested against the boxes only after the last line, because
 * boxes may follow them in the text.
 */
#include "level.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "core/file.h"
#include "lib/read_bytes.h"

namespace {

// State carried from statement to statement during one parse. ParseLevel fills it by position, so
// the order of the fields matters, and path is a reference that must outlive the parser.
struct Parser {
  const std::string& path;
  Level* level;
  std::string* error;
  // Counts from 1 while reading; Whole sets it back to the line of the statement it is judging, so
  // that Fail names the right place.
  int line = 0;
  std::map<std::string, int32_t> textureIndex;
  // Needed because a zeroed LevelStart cannot be told from a start placed at the origin.
  bool haveStart = false;

  bool Fail(const std::string& what) {
    *error = path + ":" + std::to_string(line) + ": " + what;
    return false;
  }

  // The whole word must be used up, so "12x" fails while "1e3" gives 1000. The isfinite test turns
  // away "inf", "nan" and values too large for a double. The output is written even when the
  // result is false.
  static bool Number(const std::string& word, double* value) {
    char* end = nullptr;
    *value = std::strtod(word.c_str(), &end);
    return !word.empty() && end && *end == 0 && std::isfinite(*value);
  }

  // Does not check the word count: callers make sure that first + count words exist before
  // calling.
  bool Numbers(const std::vector<std::string>& words, size_t first, size_t count, double* out) {
    for (size_t i = 0; i < count; ++i)
      if (!Number(words[first + i], &out[i])) return Fail("'" + words[first + i] + "' is not a number");
    return true;
  }

  // Takes at most 6 values, the size of v. Both tests run on the doubles, so the cast to int32_t
  // cannot overflow; "64.0" passes as 64 and "64.5" fails.
  bool Coordinates(const std::vector<std::string>& words, size_t first, size_t count, int32_t* out) {
    double v[6];
    if (!Numbers(words, first, count, v)) return false;
    for (size_t i = 0; i < count; ++i) {
      if (v[i] != std::floor(v[i]))
        return Fail("box coordinate '" + words[first + i] + "' is not a whole number");
      if (std::fabs(v[i]) > LEVEL_COORDINATE_LIMIT)
        return Fail("box coordinate " + words[first + i] + " lies beyond +-" +
                    std::to_string(LEVEL_COORDINATE_LIMIT));
      out[i] = static_cast<int32_t>(v[i]);
    }
    return true;
  }

  // Only records the file name; the file itself is not opened here. Reading name[0] is fine
  // because words split by whitespace are never empty.
  bool Texture(const std::vector<std::string>& w) {
    if (w.size() != 3) return Fail("texture needs NAME FILE");
    const std::string& name = w[1];
    if (name[0] == '+')
      return Fail("texture name '" + name + "' starts with '+' (the engine never draws such faces)");
    if (name.size() > 15) return Fail("texture name '" + name + "' is longer than 15 characters");
    if (textureIndex.count(name)) return Fail("texture '" + name + "' is defined twice");
    if (w[2].size() > static_cast<size_t>(FILE_NAME_MAX))
      return Fail("texture file name '" + w[2] + "' is longer than " + std::to_string(FILE_NAME_MAX) +
                  " characters");
    // The index is the size before the push, so the first texture gets 0. Swapping these two steps
    // would shift every index by one.
    textureIndex[name] = static_cast<int32_t>(level->textures.size());
    level->textures.push_back({name, w[2], line});
    return true;
  }

  bool TextureOf(const std::string& name, int32_t* index) {
    auto found = textureIndex.find(name);
    if (found == textureIndex.end())
      return Fail("texture '" + name + "' is not defined (a texture line must come first)");
    *index = found->second;
    return true;
  }

  // box X0 Y0 X1 Y1 FLOOR CEILING FLOOR_TEXTURE CEILING_TEXTURE WALL_TEXTURE
  bool Box(const std::vector<std::string>& w) {
    if (w.size() != 10)
      return Fail(w[0] + " needs X0 Y0 X1 Y1 FLOOR CEILING FLOOR_TEXTURE CEILING_TEXTURE WALL_TEXTURE");
    int32_t c[6];
    if (!Coordinates(w, 1, 6, c)) return false;
    LevelBox b{};
    // The statement gives both corners across before the heights, so c[4] and c[5] are the z
    // bounds: "room 0 0 256 128 0 96" gives lo 0 0 0 and hi 256 128 96.
    b.lo[0] = c[0], b.lo[1] = c[1], b.lo[2] = c[4];
    b.hi[0] = c[2], b.hi[1] = c[3], b.hi[2] = c[5];
    // Strict comparisons keep out boxes of no thickness, so lo < hi holds on all axes for whoever
    // uses the box.
    if (b.lo[0] >= b.hi[0] || b.lo[1] >= b.hi[1])
      return Fail("box is empty across (X0 < X1 and Y0 < Y1 needed)");
    if (b.lo[2] >= b.hi[2]) return Fail("box floor " + w[5] + " is not below its ceiling " + w[6]);
    if (!TextureOf(w[7], &b.floorTexture) || !TextureOf(w[8], &b.ceilingTexture) ||
        !TextureOf(w[9], &b.wallTexture))
      return false;
    b.line = line;
    level->boxes.push_back(b);
    return true;
  }

  // light X Y Z RADIUS BRIGHTNESS
  bool Light(const std::vector<std::string>& w) {
    if (w.size() != 6) return Fail("light needs X Y Z RADIUS BRIGHTNESS");
    double v[5];
    if (!Numbers(w, 1, 5, v)) return false;
    if (v[3] <= 0) return Fail("light radius " + w[4] + " is not positive");
    if (v[4] < 0) return Fail("light brightness " + w[5] + " is negative");
    LevelLight l{};
    for (int i = 0; i < 3; ++i) l.origin[i] = static_cast<float>(v[i]);
    l.radius = static_cast<float>(v[3]);
    l.brightness = static_cast<float>(v[4]);
    l.line = line;
    level->lights.push_back(l);
    return true;
  }

  // info_player_start X Y Z ANGLE
  bool Start(const std::vector<std::string>& w) {
    if (w.size() != 5) return Fail("info_player_start needs X Y Z ANGLE");
    // The line number stored by the first start serves this message.
    if (haveStart)
      return Fail("a second info_player_start (the first is on line " + std::to_string(level->start.line) +
                  ")");
    double v[4];
    if (!Numbers(w, 1, 4, v)) return false;
    for (int i = 0; i < 3; ++i) level->start.origin[i] = static_cast<float>(v[i]);
    level->start.angle = static_cast<float>(v[3]);
    level->start.line = line;
    haveStart = true;
    return true;
  }

  // Expects at least one word. The keyword stays in w[0], so the handlers count their arguments
  // from 1 and their size checks include it.
  bool Statement(const std::vector<std::string>& w) {
    if (w[0] == "texture") return Texture(w);
    if (w[0] == "room" || w[0] == "corridor" || w[0] == "box") return Box(w);
    if (w[0] == "light") return Light(w);
    if (w[0] == "info_player_start") return Start(w);
    return Fail("unknown statement '" + w[0] + "'");
  }

  // What can only be judged once everything is read.
  bool Whole() {
    line = 0;
    auto whole = [this](const std::string& what) {
      *error = path + ": " + what;
      return false;
    };
    if (level->boxes.empty()) return whole("no room or corridor");
    if (!haveStart) return whole("no info_player_start");
    // Moves the reported line back to the start's own statement, as the loop below does for the
    // lights.
    line = level->start.line;
    if (!InsideOpenSpace(*level, level->start.origin))
      return Fail("info_player_start lies outside every room and corridor");
    for (const LevelLight& l : level->lights) {
      line = l.line;
      if (!InsideOpenSpace(*level, l.origin)) return Fail("light lies outside every room and corridor");
    }
    return true;
  }
};

}  // namespace

namespace {

// Bounds are inclusive, so a start on a face shared by two boxes is held by both.
bool Holds(const LevelBox& b, const float* point) {
  for (int a = 0; a < 3; ++a)
    if (point[a] < b.lo[a] || point[a] > b.hi[a]) return false;
  return true;
}

bool Join(const LevelBox& a, const LevelBox& b) {
  int touching = 0;
  for (int axis = 0; axis < 3; ++axis) {
    // Negative means a gap, zero means touching. Boxes spanning x 0..128 and 128..256 give 0 on x;
    // if y and z overlap, one axis touches and they join. Two zeros would be a shared edge, three
    // a corner.
    const int32_t overlap = std::min(a.hi[axis], b.hi[axis]) - std::max(a.lo[axis], b.lo[axis]);
    if (overlap < 0) return false;
    touching += overlap == 0;
  }
  return touching <= 1;
}

}  // namespace

// Flood fill from the boxes that hold the start. A box is marked when it is pushed, not when it is
// popped, so it enters the list at most once.
std::vector<int32_t> UnreachableBoxes(const Level& level) {
  const size_t n = level.boxes.size();
  std::vector<bool> reached(n, false);
  std::vector<size_t> open;
  for (size_t i = 0; i < n; ++i)
    if (Holds(level.boxes[i], level.start.origin)) reached[i] = true, open.push_back(i);
  while (!open.empty()) {
    const size_t i = open.back();
    open.pop_back();
    for (size_t j = 0; j < n; ++j)
      if (!reached[j] && Join(level.boxes[i], level.boxes[j])) reached[j] = true, open.push_back(j);
  }
  std::vector<int32_t> unreachable;
  for (size_t i = 0; i < n; ++i)
    if (!reached[i]) unreachable.push_back(static_cast<int32_t>(i));
  return unreachable;
}

bool InsideOpenSpace(const Level& level, const float* point) {
  for (const LevelBox& b : level.boxes) {
    bool inside = true;
    for (int a = 0; a < 3; ++a) inside = inside && point[a] >= b.lo[a] && point[a] <= b.hi[a];
    if (inside) return true;
  }
  return false;
}

bool ParseLevel(const std::string& text, const std::string& path, Level* level, std::string* error) {
  *level = Level{};
  level->path = path;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // "maps/a.txt" gives "maps", while a bare "a.txt" has no parent and gives the current folder.
  level->folder = parent.empty() ? "." : parent.string();
  Parser p{path, level, error, 0, {}, false};
  std::istringstream in(text);
  for (std::string raw; std::getline(in, raw);) {
    ++p.line;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();  // descriptions saved with CRLF lines
    // Cuts at the first '#' wherever it stands, so neither a name nor a file name can contain one.
    const size_t hash = raw.find('#');
    if (hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    // Splitting at whitespace means that names cannot hold spaces. Blank and comment-only lines
    // yield no words and are skipped, though they still count as lines.
    for (std::string word; words >> word;) w.push_back(word);
    if (!w.empty() && !p.Statement(w)) return false;
  }
  return p.Whole();
}

bool ReadLevel(const std::string& path, Level* level, std::string* error) {
  std::vector<unsigned char> bytes;
  if (!ReadBytes(path, &bytes)) {
    *error = path + ": cannot be read";
    return false;
  }
  // Number looks at words as C strings, where an embedded zero would pass for the end of the word.
  for (unsigned char c : bytes)
    if (c == 0) {
      *error = path + ": holds a zero byte (not a text description)";
      return false;
    }
  return ParseLevel(std::string(bytes.begin(), bytes.end()), path, level, error);
}
