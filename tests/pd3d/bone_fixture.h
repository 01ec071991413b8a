#pragma once
// Small bone sets and animations for the tests: an arm of three bones and two
// pairs over a model of five vertices (the last one carried by no pair).

#include <cmath>
#include <vector>

#include "carry.h"
#include "lib/bon_writer.h"
#include "lib/p3d_writer.h"
#include "pd3d/bones.h"
#include "pd3d_fixture.h"

namespace bone_fixture {

// Bind positions of the bones, chosen off the axes so every frame angle is in play.
constexpr float SHOULDER[3] = {0, 0, 0};
constexpr float ELBOW[3] = {3, 4, 12};
constexpr float HAND[3] = {3, -2, 20};

// Vertices 0, 1 near the upper arm, 2, 3 near the forearm, 4 carried by no pair.
inline P3dOutObject ArmModel() {
  P3dOutObject o;
  o.vertices = {1, 0, 2, 2, 3, 9, 4, 2, 14, 2, 0, 18, 9, 9, 9};
  P3dOutFace f;
  f.vertex[0] = 0;
  f.vertex[1] = 1;
  f.vertex[2] = 2;
  f.texture = "white";
  o.faces.push_back(f);
  return o;
}

inline BonOutBone BoneAt(const char* name, const float* p) {
  BonOutBone b;
  b.name = name;
  for (int j = 0; j < 3; ++j) b.position[j] = p[j];
  return b;
}

inline BonOutFile Arm() {
  BonOutFile file;
  file.bones = {BoneAt("Shoulder", SHOULDER), BoneAt("Elbow:L", ELBOW), BoneAt("Hand", HAND)};
  BonOutPair upper, lower;
  upper.boneA = 0;
  upper.boneB = 1;
  upper.vertices = {0, 1};
  lower.boneA = 1;
  lower.boneB = 2;
  lower.vertices = {2, 3};
  file.pairs = {upper, lower};
  return file;
}

inline float Length(const float* p, const float* q) {
  float d2 = 0;
  for (int j = 0; j < 3; ++j) d2 += (q[j] - p[j]) * (q[j] - p[j]);
  return std::sqrt(d2);
}

// An animation over [0, 10] that holds every bone at its bind position and
// every pair untwisted at its bind length: posing it changes nothing.
inline AnmOutFile Rest(const BonOutFile& bon) {
  AnmOutFile file;
  file.start = 0;
  file.end = 10;
  for (const BonOutBone& b : bon.bones) {
    AnmOutBoneTrack t;
    t.name = b.name;
    t.keys.push_back(AnmOutBoneKey{0, b.position[0], b.position[1], b.position[2]});
    file.boneTracks.push_back(t);
  }
  for (const BonOutPair& p : bon.pairs) {
    AnmOutPairTrack t;
    t.first = p.boneA;
    t.second = p.boneB;
    const float* a = bon.bones[static_cast<size_t>(p.boneA)].position;
    const float* b = bon.bones[static_cast<size_t>(p.boneB)].position;
    t.scale = Length(a, b);
    AnmOutPairKey key;
    RestAngles(a, b, &key.angleA, &key.angleB);
    t.keys.push_back(key);
    file.pairTracks.push_back(t);
  }
  return file;
}

// A started engine with the records a bone test loads, freed at the end.
class BoneSetFixture : public Pd3dFixture {
 protected:
  pd3d_object set{};
  BoneSet bones{};
  BoneAnim* anim = nullptr;

  void SetUp() override {
    Pd3dFixture::SetUp();
    StartEngine();
    WriteFlatBmp("white.bmp", 16, 16, 0xFFFFFF);
  }
  void TearDown() override {
    FreeBoneAnim(anim);
    FreeBoneSet(bones);
    FreeSet(&set);
    Pd3dFixture::TearDown();
  }
};

}  // namespace bone_fixture
