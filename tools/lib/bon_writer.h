#pragma once
// Writing Bon (bone set) and Anm (bone animation) files field by field, in
// the layout of pd3d/bon_format.h. The writers write what they are given:
// indices, names and key times are not checked, so that tests can build
// malformed files too (bonwrite checks its descriptions).

#include <cstdint>
#include <string>
#include <vector>

struct BonOutBone {
  float position[3] = {0, 0, 0};
  std::string name;  // at most 39 characters
};

struct BonOutPair {
  int32_t boneA = 0, boneB = 0;
  float rollOffset = 0;
  std::vector<int32_t> vertices;  // skin-vertex numbers
};

struct BonOutFile {
  std::string magic = "BONEFILE";  // written into the 16-byte field
  std::vector<BonOutBone> bones;
  std::vector<BonOutPair> pairs;
};

struct AnmOutBoneKey {
  float time = 0, x = 0, y = 0, z = 0;
};

struct AnmOutBoneTrack {
  std::string name;
  std::vector<AnmOutBoneKey> keys;
};

struct AnmOutPairKey {
  float time = 0, angleA = 0, angleB = 0;
};

struct AnmOutPairTrack {
  int32_t first = 0, second = 0;  // positions of bone tracks in the file
  float scale = 1;
  std::vector<AnmOutPairKey> keys;
};

struct AnmOutFile {
  std::string magic = "animate data 3";  // written into bytes 0-19
  float start = 0, end = 0;
  std::vector<AnmOutBoneTrack> boneTracks;
  std::vector<AnmOutPairTrack> pairTracks;
};

std::vector<unsigned char> BuildBon(const BonOutFile& file);
std::vector<unsigned char> BuildAnm(const AnmOutFile& file);
