/*
 * Feeds a text list line by line to a parser that fills the position and target tracks of the
 * caller's file object. The form of a statement is checked as its line is read. Rules that depend
 * on the whole list (key counts, durations, a roll in a format without one) wait until the end,
 * since the format line may come after the keys. The parser keeps the line of each key so that
 * these late checks can still name it.
 */
#include "key_list.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "pd3d/pkf_format.h"
#include "pd3d/spline.h"

namespace {

struct Parser {
  std::string path;
  int line = 0;
  std::string* error;
  PkfOutFile* file;
  int rollLine = 0;                             // the first line that gives a roll
  std::vector<int> positionLines, targetLines;  // the line of each key

  bool Fail(const std::string& what) {
    *error = path + ":" + std::to_string(line) + ": " + what;
    return false;
  }

  static bool AtEnd(std::istringstream& in) {
    std::string rest;
    return !(in >> rest);
  }

  bool Key(std::istringstream& in, PkfOutTrack& track, bool target, const std::string& name) {
    std::vector<float> v;
    for (float f; in >> f;) v.push_back(f);
    // The loop also ends at a word that is no number, and eof is then not set: "1 2 3 4 up" is
    // refused although it gave four numbers.
    if (!in.eof() || !(v.size() == 4 || (target && v.size() == 5)))
      return Fail("'" + name + "' takes X Y Z DURATION" + (target ? " [ROLL]" : ""));
    for (int c = 0; c < 3; ++c) track.values[c].push_back(v[static_cast<size_t>(c)]);
    track.durations.push_back(v[3]);
    (target ? targetLines : positionLines).push_back(line);
    if (!target) return true;
    // A roll is stored for each target key, 0 when omitted, so that roll stays in step with
    // durations. Only a written roll sets rollLine, so PDKF lists without rolls pass the final
    // check.
    track.roll.push_back(v.size() == 5 ? v[4] : 0.0f);
    if (v.size() == 5 && !rollLine) rollLine = line;
    return true;
  }

  bool Statement(const std::string& text) {
    std::istringstream in(text);
    std::string word;
    // Blank lines and lines holding just a comment end here as success.
    if (!(in >> word)) return true;
    if (word == "format") {
      std::string magic;
      if (!(in >> magic) || !AtEnd(in) || (magic != "PDK2" && magic != "PDKF"))
        return Fail("'format' takes PDK2 or PDKF");
      std::memcpy(file->magic, magic.data(), 4);
      return true;
    }
    if (word == "position") return Key(in, file->position, false, word);
    if (word == "target") return Key(in, file->target, true, word);
    return Fail("unknown statement '" + word + "'");
  }

  bool TrackUsable(const PkfOutTrack& track, const std::vector<int>& lines, const char* name) {
    const size_t n = track.values[0].size();
    if (n < 1 || n > static_cast<size_t>(PKF_MAX_KEYS))
      return FailFile(std::string("has ") + std::to_string(n) + " " + name +
                      " keys; the engine reads 1 to 100");
    if (SplineDurationsValid(static_cast<int32_t>(n), track.durations.data())) return true;
    // The first key the reader refuses names its line.
    size_t bad = 1;
    while (bad < n && track.durations[bad] > 0.0f) ++bad;
    // With durations 0, 2, 0, 5 the loop stops at index 2 and that key's line is named; the last
    // key stands in when the loop finds none.
    line = lines[bad < n ? bad : n - 1];
    return Fail(
        std::string("the duration of this ") + name +
        " key is not above 0: a track of three keys or more needs durations above 0 after its first key");
  }

  bool FailFile(const std::string& what) {
    *error = path + ": " + what;
    return false;
  }
};

}  // namespace

bool ReadKeyList(const std::string& path, PkfOutFile* file, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = path + ": cannot be read";
    return false;
  }
  Parser p{path, 0, error, file, 0, {}, {}};
  for (std::string text; std::getline(in, text);) {
    ++p.line;
    const size_t hash = text.find('#');
    if (!p.Statement(hash == std::string::npos ? text : text.substr(0, hash))) return false;
  }
  if (p.rollLine && std::memcmp(file->magic, PKF_MAGIC_V1, 4) == 0) {
    // Fail reports the current line, which by now is the last one, so it is set back to the first
    // roll.
    p.line = p.rollLine;
    return p.Fail("a roll needs format PDK2 (PDKF files have none)");
  }
  return p.TrackUsable(file->position, p.positionLines, "position") &&
         p.TrackUsable(file->target, p.targetLines, "target");
}
