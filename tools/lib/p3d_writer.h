#pragma once
// Writing P3D object files (versions 0x100 and 0x200) field by field, in the
// layout of pd3d/p3d_format.h. The writer writes what it is given: counts,
// link words and key arrays are not checked, so that tests can build
// malformed files too.

#include <cstdint>
#include <string>
#include <vector>

struct P3dOutFace {
  int32_t vertex[3] = {0, 0, 0};
  float row[3] = {0, 0, 0};     // texels
  float column[3] = {0, 0, 0};  // texels
  std::string texture;          // base name; version 0x100: at most 9 bytes (prefix byte included)
  std::string second;           // version 0x200 only
  uint32_t flags = 0;           // version 0x200 only
};

struct P3dOutObject {
  int32_t kind = 0;
  int32_t keyCount = 0;
  uint32_t linkWord = 0x42424242u;
  std::vector<float> keyArrays;  // written as given after the prefix (7 x K floats when tracks follow)

  // MODEL (also every object of version 0x100).
  std::vector<float> vertices;  // 3 per vertex
  std::vector<P3dOutFace> faces;
  int32_t vertexCountOverride = -1;  // >= 0: written instead of the real count

  // The other kinds' records, by kind: SUN position, mode, strength; PARTICLE
  // kind, count, vectors; SHADOW A, B, mode, factor, parameters, target;
  // SHADOW LINK target, link; BUMP target; ZSHADOW A, B, parameter.
  float vectorA[3] = {0, 0, 0};
  float vectorB[3] = {0, 0, 0};
  int32_t mode = 0;      // SUN light mode, SHADOW mode, PARTICLE kind
  int32_t strength = 0;  // SUN strength, PARTICLE count
  float factor = 0;      // SHADOW factor, ZSHADOW parameter
  unsigned char parameters[16] = {};
  int32_t target = 0;  // SHADOW, SHADOW LINK, BUMP
  int32_t link = 0;    // SHADOW LINK
};

struct P3dOutFile {
  char magic[4] = {'P', 'D', '3', 'D'};
  uint32_t version = 0x200;
  int32_t countOverride = -1;  // >= 0: written instead of the object count
  bool extensionValid = true;  // version 0x200: write the 0x11223344 mark
  int32_t extension[3] = {0, 0, 0};
  std::vector<P3dOutObject> objects;
};

std::vector<unsigned char> BuildP3d(const P3dOutFile& file);
