// Bone posing: the cost per carried vertex of one step of a playing bone
// animation (EvalBoneAnim and PoseBoneSet) over the bench scene's torus and
// sphere, carried by a ring of 8 segments (every vertex by its nearest one),
// beside TransformSet of the same set per vertex (the camera transform every
// drawn vertex gets each frame anyway).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench_scene.h"
#include "carry.h"
#include "lib/bon_writer.h"
#include "pd3d/bone_frame.h"
#include "pd3d/bones.h"

namespace {

constexpr int RING = 8;   // bones on the torus' centre circle, one segment between neighbours
constexpr int KEYS = 10;  // keys per track over times 0 .. 90

struct BonePosing {
  BenchScene scene;
  BoneSet bones{};
  BoneAnim* anim = nullptr;
  int32_t carried = 0;
  int32_t vertices = 0;

  bool Open() {
    if (!scene.Open()) return false;
    pd3d_object& set = scene.Set();
    std::vector<SkinVertex> skin(static_cast<size_t>(CountSkinVertices(set)));
    NumberSkinVertices(set, skin.data());
    std::vector<float> positions;
    for (const SkinVertex& v : skin) {
      const float* at = SkinVertexPosition(set, v);
      positions.insert(positions.end(), at, at + 3);
    }
    vertices = static_cast<int32_t>(skin.size());
    BonOutFile bon;
    AnmOutFile anm;
    anm.start = 0;
    anm.end = 10.0f * (KEYS - 1);
    std::vector<int32_t> pairs;
    for (int i = 0; i < RING; ++i) {
      const float a = 6.2831853f * i / RING;
      BonOutBone bone;
      bone.name = "ring" + std::to_string(i);
      bone.position[0] = 26 * std::cos(a);
      bone.position[2] = 26 * std::sin(a);
      bon.bones.push_back(bone);
      AnmOutBoneTrack track;
      track.name = bone.name;
      for (int k = 0; k < KEYS; ++k)
        track.keys.push_back(AnmOutBoneKey{10.0f * k, bone.position[0] * (1 + 0.1f * (k % 3)),
                                           5.0f * std::sin(a + k), bone.position[2]});
      anm.boneTracks.push_back(track);
    }
    for (int i = 0; i < RING; ++i) {
      BonOutPair pair;
      pair.boneA = i;
      pair.boneB = (i + 1) % RING;
      bon.pairs.push_back(pair);
      pairs.push_back(i);
      AnmOutPairTrack track;
      track.first = pair.boneA;
      track.second = pair.boneB;
      track.scale = 20;
      for (int k = 0; k < KEYS; ++k) track.keys.push_back(AnmOutPairKey{10.0f * k, 0.2f * k, 1.0f});
      anm.pairTracks.push_back(track);
    }
    CarryByNearestSegment(bon, pairs, positions);
    for (const BonOutPair& pair : bon.pairs) carried += static_cast<int32_t>(pair.vertices.size());
    WriteBytes("ring.bon", BuildBon(bon), nullptr);
    WriteBytes("ring.anm", BuildAnm(anm), nullptr);
    if (!LoadBoneSet(bones, set, "ring.bon")) return false;
    BindBoneSet(bones);
    anim = LoadBoneAnim(bones, "ring.anm");
    if (!anim) return false;
    BindBoneAnim(bones, *anim);
    return true;
  }

  void Close() {
    FreeBoneAnim(anim);
    FreeBoneSet(bones);
    scene.Close();
  }
};

BonePosing* posing = nullptr;

void BM_PoseStep(benchmark::State& state) {
  float t = 0;
  for (auto _ : state) {
    EvalBoneAnim(posing->bones, *posing->anim, t);
    PoseBoneSet(posing->bones);
    benchmark::ClobberMemory();
    t = t >= 90.0f ? 0.0f : t + 0.3f;  // StartAnm at speed 1
  }
  state.SetItemsProcessed(state.iterations() * posing->carried);
  state.counters["carried"] = posing->carried;
}
BENCHMARK(BM_PoseStep);

void BM_TransformSet(benchmark::State& state) {
  BuildViewMatrix(0, 0, 50, -0.5f, 0, 0);
  for (auto _ : state) {
    TransformSet(&posing->scene.Set());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * posing->vertices);
  state.counters["vertices"] = posing->vertices;
}
BENCHMARK(BM_TransformSet);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BonePosing scene;
  if (!scene.Open()) {
    std::fprintf(stderr, "bench_bones: the scene could not be made\n");
    return 1;
  }
  posing = &scene;
  benchmark::RunSpecifiedBenchmarks();
  scene.Close();
  return 0;
}
