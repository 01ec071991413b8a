// Fuzzes the Bon and Anm readers and, for files they accept, binding,
// evaluation at times before, inside and past the animation, and posing. The
// first two input bytes (little-endian) give the Bon file's length, the Anm
// file is the rest; both are read for a set of two models (ten skin vertices)
// around a sun. Each run starts a fresh heap.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "core/file.h"
#include "core/stackheap.h"
#include "fuzz_files.h"
#include "pd3d/bones.h"

namespace {

// The set the bones deform, built in memory: MODEL (6 vertices), SUN, MODEL (4 vertices).
struct FuzzSet {
  float first[18], second[12];
  Mesh meshes[2];
  SunData sun;
  SceneObject objects[3];
  pd3d_object set;

  void Reset() {
    for (int i = 0; i < 18; ++i) first[i] = static_cast<float>(i % 7) - 3.0f;
    for (int i = 0; i < 12; ++i) second[i] = static_cast<float>(i % 5) * 2.0f;
    meshes[0] = Mesh{first, nullptr, nullptr, nullptr, 6, 0};
    meshes[1] = Mesh{second, nullptr, nullptr, nullptr, 4, 0};
    sun = SunData{};
    objects[0] = SceneObject{};
    objects[0].kind = KIND_MODEL;
    objects[0].data = &meshes[0];
    objects[1] = SceneObject{};
    objects[1].kind = KIND_SUN;
    objects[1].data = &sun;
    objects[2] = objects[0];
    objects[2].data = &meshes[1];
    set = pd3d_object{};
    set.objects = objects;
    SetObjectCount(set, 3);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string bonPath = FuzzPath("input.bon");
  static const std::string anmPath = FuzzPath("input.anm");
  static const bool quiet = [] {
    std::FILE* devnull = std::freopen("/dev/null", "w", stdout);  // the readers' "- " lines
    return devnull != nullptr;
  }();
  (void)quiet;
  if (size < 2) return 0;
  FileLayerReset();
  StackHeapReset();
  StackHeapInit(STACK_HEAP_SIZE, true);
  const size_t bonSize = static_cast<size_t>(data[0] | data[1] << 8);
  const size_t split = 2 + (bonSize < size - 2 ? bonSize : size - 2);
  WriteFuzzFile(bonPath, data + 2, split - 2);
  WriteFuzzFile(anmPath, data + split, size - split);
  static FuzzSet fuzzSet;
  fuzzSet.Reset();
  BoneSet bones{};
  if (LoadBoneSet(bones, fuzzSet.set, bonPath.c_str())) {
    BindBoneSet(bones);
    PoseBoneSet(bones);
    if (BoneAnim* anim = LoadBoneAnim(bones, anmPath.c_str())) {
      BindBoneAnim(bones, *anim);
      for (float t : {-5.0f, 0.0f, anim->duration * 0.5f, anim->duration, anim->duration + 10.0f}) {
        EvalBoneAnim(bones, *anim, t);
        PoseBoneSet(bones);
      }
      FreeBoneAnim(anim);
    }
  }
  FreeBoneSet(bones);
  return 0;
}
