#pragma once
// The whole compile: description -> checked level -> tree -> map lumps.

#include <string>

#include "level.h"
#include "lib/bsp_writer.h"
#include "map_build.h"

struct LevelCompile {
  Level level;
  CompiledMap map;
  BspFileData file;
};

// Reads the description and its textures and compiles them; false with
// *error naming the file (and line) and what is wrong.
bool CompileLevel(const std::string& path, LevelCompile* out, std::string* error);

// Writes the map and "palette.lmp" beside it, each through a temporary file
// renamed into place, so a failed run leaves no half-written map.
bool WriteCompiledMap(const LevelCompile& compiled, const std::string& mapPath, std::string* error);
