#pragma once
// Writing world maps: the Quake-1 BSP file, version 29, from the same records
// the engine's loader reads (bsp/bsp_world.h, constants in bsp/bsp_format.h),
// and the 768-byte "palette.lmp" beside it.

#include <cstdint>
#include <string>
#include <vector>

#include "bsp/bsp_world.h"

// One mip texture: a name of at most 15 characters and four levels of 8-bit
// palette indices, level m holding (width >> m) x (height >> m) bytes.
struct BspMipTexture {
  std::string name;
  int32_t width = 0, height = 0;
  std::vector<unsigned char> mips[BSP_MIPS];
};

// Every lump of a map, record by record, in the file's order of indices.
struct BspFileData {
  std::string entities;  // written with a terminating zero byte
  std::vector<BspPlane> planes;
  std::vector<BspMipTexture> textures;
  std::vector<BspVertex> vertices;
  std::vector<unsigned char> visibility;
  std::vector<BspNode> nodes;
  std::vector<BspTexInfo> texinfo;
  std::vector<BspFace> faces;
  std::vector<unsigned char> lighting;
  std::vector<BspClipNode> clipnodes;
  std::vector<BspLeaf> leaves;
  std::vector<uint16_t> marksurfaces;
  std::vector<BspEdge> edges;
  std::vector<int32_t> surfedges;
  std::vector<BspModel> models;
};

// The file's bytes: the 124-byte header, then the lumps in lump order, each
// starting on a 4-byte boundary.
std::vector<unsigned char> BuildBsp(const BspFileData& map);

// 256 colours 0x00RRGGBB as the 768 bytes R, G, B of "palette.lmp".
std::vector<unsigned char> BuildPalette(const std::vector<uint32_t>& colours);
