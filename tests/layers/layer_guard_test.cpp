// The layer guard: every #include under src/ must name its own folder or one on
// a lower level, and only src/platform/sdl/ may include SDL. A failure names the
// file and line and says how to fix it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Bottom up; folders of one level never include each other.
const std::vector<std::vector<std::string>> LAYERS = {
    {"platform", "core"}, {"raster", "sound"}, {"pd3d"}, {"bsp"}, {"script"}, {"fx"}, {"shell"}};
// TheDesignNotesGiveTheSameOrder searches docs/design.md for this exact text, spacing included. It
// is written by hand, not built from LAYERS, so a new or moved folder has to be changed in both
// places and in the document. Commas part folders of one level, semicolons part levels.
const char* const LAYER_LINE = "platform, core; raster, sound; pd3d; bsp; script; fx; shell";
// Compared with the start of a path relative to src/. The closing slash keeps the match to the
// folder itself: "platform/sdl/g.cpp" passes, a file named "platform/sdl_video.cpp" would not.
const char* const SDL_FOLDER = "platform/sdl/";

// Appended to both kinds of layer problem. It spells the order out once more, so it has to follow
// any change to LAYERS.
const char* const HOW_TO_FIX =
    "  Layers, bottom up: platform, core; raster, sound; pd3d; bsp; script; fx; shell.\n"
    "  Include only your own folder and those below it. To reach upward, declare a hook or a\n"
    "  table of operations in the lower folder and let the upper one fill it at start-up\n"
    "  (see docs/design.md, Layers).";

// The index of the row that holds the folder: "core" gives 0, "sound" 1, "bsp" 3. An unlisted
// folder gives -1, which CheckLayers reports when a source file lives there but passes over when
// an include names it.
int LevelOf(const std::string& folder) {
  for (size_t level = 0; level < LAYERS.size(); ++level)
    if (std::find(LAYERS[level].begin(), LAYERS[level].end(), folder) != LAYERS[level].end())
      return static_cast<int>(level);
  return -1;
}

struct SourceFile {
  std::string path;  // relative to src/, with '/'
  std::string text;
};

// "platform/sdl/g.cpp" gives "platform". A path without a slash gives an empty string: for an
// include that means a file beside the including one, for a source file it means no layer, which
// is reported.
std::string FirstComponent(const std::string& path) {
  const size_t slash = path.find('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Searching backwards from position 0 can match only at the very start, so this is a prefix test.
bool NamesSdl(const std::string& target) { return target.rfind("SDL", 0) == 0; }  // SDL.h, SDL2/...

// An include line's opening bracket ('<' or '"') and the name it names.
struct Include {
  char bracket;
  std::string target;
};

// Reads `#include <x>` or `#include "x"`, spaces allowed around the '#'.
bool ParseInclude(const std::string& line, Include* out) {
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return false;
  at = line.find_first_not_of(" \t", at + 1);
  // The remaining text may be shorter than seven characters; compare then takes what there is and
  // finds it unequal.
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return false;
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || (line[at] != '<' && line[at] != '"')) return false;
  // The closing sign has to match the opening one. Text after it is ignored, so trailing comments
  // and a '\r' do no harm.
  const size_t end = line.find(line[at] == '<' ? '>' : '"', at + 1);
  // For `#include <a>` the bracket is at 9 and the end at 11, which leaves one character from 10.
  // An end right after the bracket would be an empty name.
  if (end == std::string::npos || end == at + 1) return false;
  *out = Include{line[at], line.substr(at + 1, end - at - 1)};
  return true;
}

// One problem text per offending include, each starting "src/FILE:LINE: ".
std::vector<std::string> CheckLayers(const std::vector<SourceFile>& files) {
  std::vector<std::string> problems;
  for (const SourceFile& file : files) {
    const std::string folder = FirstComponent(file.path);
    const int level = LevelOf(folder);
    const std::string where = "src/" + file.path;
    if (level < 0) {
      problems.push_back(where + ":1: the folder '" + folder +
                         "' has no place in the layer order; add it to LAYERS in "
                         "tests/layers/layer_guard_test.cpp and to the Layers line of docs/design.md.");
      continue;
    }
    std::istringstream lines(file.text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
      Include include;
      if (!ParseInclude(line, &include)) continue;
      const std::string& target = include.target;
      const std::string at = where + ":" + std::to_string(number) + ": ";
      // Tested before the bracket, because SDL is usually included with '<' and the skip of
      // library headers below would let it through.
      if (NamesSdl(target)) {
        if (file.path.rfind(SDL_FOLDER, 0) != 0)
          problems.push_back(at + "includes <" + target + ">, but only src/" + SDL_FOLDER +
                             " may include SDL.\n  Put the SDL call behind a platform interface "
                             "(platform/video.h, soundkit.h, messagebox.h, ...) that has no SDL types.");
        continue;
      }
      if (include.bracket == '<') continue;  // the system's and libraries' headers
      const std::string targetFolder = FirstComponent(target);
      const int targetLevel = LevelOf(targetFolder);
      // The own folder has to leave here, since its level equals the file's and would be reported
      // as a neighbour on the same level.
      if (targetFolder.empty() || targetFolder == folder || targetLevel < 0) continue;
      // With raster on level 1, pd3d (2) is reported as higher and sound (1) as a neighbour, while
      // core (0) passes both tests.
      if (targetLevel > level)
        problems.push_back(at + folder + " includes \"" + target + "\" of " + targetFolder +
                           ", a higher layer.\n" + HOW_TO_FIX);
      else if (targetLevel == level)
        problems.push_back(at + folder + " includes \"" + target + "\" of " + targetFolder + ", but " +
                           folder + " and " + targetFolder +
                           " are on one level and never include each other.\n" + HOW_TO_FIX);
    }
  }
  return problems;
}

// A file that can't be opened gives an empty string, not an error.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Joined(const std::vector<std::string>& problems) {
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  return all;
}

TEST(LayerGuardTest, EveryIncludeUnderSrcKeepsTheLayerOrder) {
  const std::filesystem::path src = std::filesystem::path(VELMORA_SOURCE_DIR) / "src";
  std::vector<SourceFile> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    // generic_string writes '/' on Windows too, which FirstComponent and SDL_FOLDER depend on.
    files.push_back({entry.path().lexically_relative(src).generic_string(), ReadText(entry.path())});
  }
  // An almost empty list would pass the check below without proving anything.
  ASSERT_GT(files.size(), 50u) << "no sources found under " << src;
  const std::vector<std::string> problems = CheckLayers(files);
  EXPECT_TRUE(problems.empty()) << problems.size() << " include(s) break the layer order:\n"
                                << Joined(problems);
}

TEST(LayerGuardTest, NamesTheFileAndLineOfEachBrokenRule) {
  struct Case {
    SourceFile file;
    std::string expectedStart;  // empty: allowed
  };
  const Case cases[] = {
      {{"raster/a.cpp", "#include <cstdio>\n\n  #  include \"pd3d/pd3d.h\"\n"},
       "src/raster/a.cpp:3: raster includes \"pd3d/pd3d.h\" of pd3d, a higher layer."},
      {{"sound/b.h", "#include \"raster/raster.h\"\n"},
       "src/sound/b.h:1: sound includes \"raster/raster.h\" of raster, but sound and raster are on one "
       "level"},
      {{"core/c.cpp", "#include \"platform/video.h\"\n"},
       "src/core/c.cpp:1: core includes \"platform/video.h\" of platform, but core and platform"},
      {{"script/d.cpp", "// fx\n#include \"fx/fx.h\"\n"},
       "src/script/d.cpp:2: script includes \"fx/fx.h\" of fx, a higher layer."},
      {{"platform/video.cpp", "#include <SDL.h>\n"},
       "src/platform/video.cpp:1: includes <SDL.h>, but only src/platform/sdl/ may include SDL."},
      {{"shell/e.cpp", "#include <SDL2/SDL_audio.h>\n"},
       "src/shell/e.cpp:1: includes <SDL2/SDL_audio.h>, but only src/platform/sdl/"},
      {{"widgets/f.cpp", "#include \"core/fatal.h\"\n"},
       "src/widgets/f.cpp:1: the folder 'widgets' has no place"},
      {{"platform/sdl/g.cpp", "#include <SDL.h>\n#include \"platform/video.h\"\n"}, ""},
      {{"shell/h.cpp", "#include \"fx/fx.h\"\n#include \"platform/video.h\"\n#include \"local.h\"\n"}, ""},
      {{"pd3d/i.cpp", "#include \"raster/raster.h\"\n#include \"core/fatal.h\"\n"}, ""},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> problems = CheckLayers({c.file});
    if (c.expectedStart.empty()) {
      EXPECT_TRUE(problems.empty()) << c.file.path << ":\n" << Joined(problems);
      continue;
    }
    ASSERT_EQ(problems.size(), 1u) << c.file.path << ":\n" << Joined(problems);
    // Only the beginning is compared, so the advice after it can be reworded freely.
    EXPECT_EQ(problems[0].rfind(c.expectedStart, 0), 0u) << problems[0];
  }
}

TEST(LayerGuardTest, TheDesignNotesGiveTheSameOrder) {
  const std::string design = ReadText(std::filesystem::path(VELMORA_SOURCE_DIR) / "docs" / "design.md");
  EXPECT_NE(design.find(LAYER_LINE), std::string::npos)
      << "docs/design.md's Layers section should say, bottom up: " << LAYER_LINE;
}

}  // namespace
