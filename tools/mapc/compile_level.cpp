/*
 * Chains the stages of a compile, each filling the part of LevelCompile that the next one reads,
 * and stops at the first failure. Writing the result is a separate call that expects a finished
 * compile.
 */
#include "compile_level.h"

#include <cstdio>
#include <filesystem>

#include "lib/write_bytes.h"
#include "map_emit.h"
#include "textures.h"

bool CompileLevel(const std::string& path, LevelCompile* out, std::string* error) {
  if (!ReadLevel(path, &out->level, error)) return false;
  std::vector<BspMipTexture> textures;
  if (!LoadLevelTextures(out->level, &textures, error)) return false;
  if (!BuildMap(out->level, &out->map, error)) return false;
  return EmitMap(out->level, out->map, std::move(textures), &out->file, error);
}

namespace {

bool WriteReplacing(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error) {
  // The temporary file sits beside its target, so the rename need not cross file systems.
  const std::string temporary = path + ".part";
  if (!WriteBytes(temporary, bytes, error)) return false;
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    *error = path + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace

bool WriteCompiledMap(const LevelCompile& compiled, const std::string& mapPath, std::string* error) {
  const std::filesystem::path folder = std::filesystem::path(mapPath).parent_path();
  const std::string palette = (folder / "palette.lmp").string();
  // The palette is written only after the map has been replaced; if the palette fails, the new map
  // stays in place.
  return WriteReplacing(mapPath, BuildBsp(compiled.file), error) &&
         WriteReplacing(palette, BuildPalette(MapPalette()), error);
}
