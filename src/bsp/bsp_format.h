#pragma once
// The Quake-1 BSP file, version 29: a 124-byte header (the version and 15
// lump directory entries of offset and length) followed by the lumps. All
// numbers little-endian. docs/formats/bsp.md describes the records.

#include <cstdint>

constexpr int32_t BSP_VERSION = 29;
constexpr int32_t BSP_LUMP_COUNT = 15;
constexpr int32_t BSP_HEADER_SIZE = 4 + 8 * BSP_LUMP_COUNT;

enum BspLump : int32_t {
  LUMP_ENTITIES = 0,
  LUMP_PLANES = 1,
  LUMP_TEXTURES = 2,
  LUMP_VERTICES = 3,
  LUMP_VISIBILITY = 4,
  LUMP_NODES = 5,
  LUMP_TEXINFO = 6,
  LUMP_FACES = 7,
  LUMP_LIGHTING = 8,
  LUMP_CLIPNODES = 9,
  LUMP_LEAVES = 10,
  LUMP_MARKSURFACES = 11,
  LUMP_EDGES = 12,
  LUMP_SURFEDGES = 13,
  LUMP_MODELS = 14,
};

// Bytes of one record in the file; 1 for the lumps counted in bytes.
constexpr int32_t BSP_RECORD_SIZE[BSP_LUMP_COUNT] = {1, 20, 1, 12, 1, 24, 40, 20, 1, 8, 28, 2, 4, 4, 64};

// Names of the lumps in messages.
constexpr const char* BSP_LUMP_NAME[BSP_LUMP_COUNT] = {
    "entity",   "plane",    "texture", "vertex",      "visibility", "node",     "texinfo", "face",
    "lighting", "clipnode", "leaf",    "marksurface", "edge",       "surfedge", "model"};

constexpr int32_t BSP_MIPS = 4;
constexpr int32_t BSP_TEXTURE_NAME = 16;
constexpr int32_t BSP_MAX_TEXTURES = 1000;
constexpr int32_t BSP_LIGHT_SPARE = 32;  // spare bytes after the light data
