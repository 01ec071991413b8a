#pragma once
// The one loaded world map: its tables as read from the file (in-memory
// records, converted field by field), the colour table, the tables computed
// at load time, the per-draw state and the surface cache. Every table lives in
// a StackHeap block from ReadBspFile to FreeBsp.
//
// Coordinates: the file's (x, y, z), z up, are engine coordinates (x, z, y),
// y up. Node children > 0 are nodes; a child <= 0 is the leaf ~child.

#include <cstdint>

#include "bsp/bsp_format.h"
#include "bsp/surface_cache.h"

struct BspPlane {
  float normal[3];
  float dist;
  int32_t type;  // 0..2 axial (file x, y, z), else any
};

struct BspNode {
  int32_t planenum;
  int16_t children[2];
  int16_t mins[3], maxs[3];
  uint16_t firstface, numfaces;
};

struct BspTexInfo {
  float vecs[2][4];  // s axis and offset, t axis and offset
  int32_t miptex;
  int32_t flags;
};

struct BspFace {
  uint16_t planenum;
  uint16_t side;
  int32_t firstedge;
  uint16_t numedges;
  uint16_t texinfo;
  uint8_t styles[4];
  int32_t lightofs;  // -1: no light data
};

struct BspLeaf {
  int32_t contents;
  int32_t visofs;  // negative: no row, the leaf sees every leaf
  int16_t mins[3], maxs[3];
  uint16_t firstmarksurface, nummarksurfaces;
  uint8_t ambient[4];
};

struct BspEdge {
  uint16_t v[2];
};

struct BspClipNode {
  int32_t planenum;
  int16_t children[2];
};

struct BspModel {
  float mins[3], maxs[3], origin[3];
  int32_t headnode[4];
  int32_t visleafs, firstface, numfaces;
};

struct BspVertex {
  float p[3];  // file coordinates
};

// One texture of the map: size, file positions and pixels of its four mips.
// An empty texture (name starting with '+') has size 0 and null pixels.
struct TexPos {
  int32_t width, height;
  int32_t filePos[BSP_MIPS];
  uint8_t* mip[BSP_MIPS];
};

// Per face and mip level, in texels of that mip. The point of the face plane
// with surface coordinates (s, t) relative to (mins s, mins t) is
// origin + s * sDir + t * tDir (engine coordinates).
struct TexAlign {
  float sDir[3], tDir[3], origin[3];
  int32_t maxsS, maxsT;
  int32_t minsS, minsT;
};

template <typename T>
struct BspTable {
  T* data = nullptr;
  int32_t count = 0;
  T& operator[](int32_t i) const { return data[i]; }
};

// How light levels become colours: the engine's scale (level 195, light byte
// 60, shows the palette colour) or Quake's (light byte 128, level 127, shows
// it; byte 255 twice as bright). Kept from map to map.
enum class BspLight : int32_t { ENGINE, QUAKE };

struct BspWorld {
  int32_t loaded = 0;
  int32_t version = 0;
  int32_t lumpOffset[BSP_LUMP_COUNT] = {};
  int32_t lumpLength[BSP_LUMP_COUNT] = {};

  BspTable<BspVertex> vertices;
  BspTable<BspNode> nodes;
  BspTable<BspPlane> planes;
  BspTable<BspLeaf> leaves;
  BspTable<uint16_t> marksurfaces;
  BspTable<BspFace> faces;
  BspTable<int32_t> surfedges;
  BspTable<BspEdge> edges;
  BspTable<BspClipNode> clipnodes;
  BspTable<BspTexInfo> texinfo;
  BspTable<BspModel> models;

  uint32_t* brightmap = nullptr;  // 256 levels x 256 colours, index level * 256 + colour
  uint8_t palette[768] = {};      // "palette.lmp", for a brightmap built again on another scale
  BspLight light = BspLight::ENGINE;

  // Light data, inverted to brightmap levels (0 brightest), with 32 spare bytes.
  // Null (and lightBytes 0) for a map whose lighting lump is empty.
  uint8_t* lightmap = nullptr;     // working copy, changed by dynamic lights
  uint8_t* oldlightmap = nullptr;  // never changes
  int32_t lightBytes = 0;          // lump length (without the spare bytes)

  // Per face.
  uint8_t** face_oldlightmap = nullptr;
  uint8_t** face_lightmap = nullptr;
  uint8_t** face_light = nullptr;  // light data of the current draw (null: constant level)
  int32_t* face_lightflag = nullptr;
  int32_t* fdraw = nullptr;
  TexCache* tex_cache = nullptr;   // 4 per face, key face * 4 + mip
  TexAlign* tex_align = nullptr;   // 4 per face
  int32_t* uvindex = nullptr;      // 4 per face: first pair of the face's surface coordinates
  float* surfaceCoords = nullptr;  // (t, s) pairs, per face vertex and mip
  int32_t surfaceCoordCount = 0;   // pairs

  // Per vertex: the per-draw transform cache.
  float* rotated_vtx = nullptr;
  int32_t* vtx_is_rotated = nullptr;

  // Per leaf.
  uint8_t* visible = nullptr;
  uint8_t* vislist = nullptr;  // null: no visibility data
  int32_t visBytes = 0;

  TexPos* tex_pos = nullptr;  // BSP_MAX_TEXTURES records
  int32_t textureCount = 0;
  uint8_t* texturePixels = nullptr;

  // Per draw.
  int32_t frameStamp = 0;
  uint32_t* destination = nullptr;
  float eye[3] = {};  // engine coordinates
  int32_t lightMode = 0;
  float light1Radius = 0.0f, light1Position[3] = {};
  float light2Factor = 0.0f, light2Position[3] = {};

  char refusal[224] = {};  // why the last load refused the map ("" when it did not)
  int32_t quiet = 0;       // 1: the loader writes no lines (the script check reports instead)

  // What the last draw did (for the bench and the tests).
  int32_t facesDrawn = 0;
  int32_t surfacesBuilt = 0;

  SurfaceCache cache;
  Pmem pmem;
};

extern BspWorld bspWorld;

// Forgets every table without freeing (tests reset the StackHeap themselves).
void BspWorldReset();
