#pragma once
// The compiled tree as the lumps of a version-29 map: planes, nodes in the
// tree's order (root node 0), leaves (leaf 0 solid), faces grouped by their
// node with edges and surfedges, texinfo, mip textures, a uniform light map,
// one "all visible" row shared by every leaf, clip nodes, model 0 and the
// entities (worldspawn, the player start, the lights).

#include <string>
#include <vector>

#include "bsp/entities.h"
#include "level.h"
#include "lib/bsp_writer.h"
#include "map_build.h"

// Every light sample of the uniform light map: the engine inverts it to
// level 195, the texture's own colours.
constexpr unsigned char UNIFORM_LIGHT_SAMPLE = 60;
// The face style byte the engine reads (the second) for faces drawn without light.
constexpr unsigned char PLAIN_STYLE = 195;
// Texture extent of a face at mip 0 the engine's surfaces allow.
constexpr int32_t MAX_TEXTURE_EXTENT = 240;

// False with *error when a face breaks a limit of the format or the engine.
bool EmitMap(const Level& level, const CompiledMap& map, std::vector<BspMipTexture> textures,
             BspFileData* out, std::string* error);

// The entities: worldspawn, the player start, the lights.
std::vector<BspEntity> LevelEntities(const Level& level);
