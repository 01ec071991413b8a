// The Bon reader: bones, pairs with their vertex lists, and the numbering of
// the skin vertices over the set's MODEL objects. Every index the file gives
// is checked here, so binding and posing never leave their records.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/file.h"
#include "core/stackheap.h"
#include "core/vec3.h"
#include "pd3d/bones.h"
#include "pd3d/byte_cursor.h"
#include "pd3d/load_support.h"
#include "pd3d/pd3d_state.h"

namespace {

constexpr const char* END_OF_FILE = "- unexpected end of file!\n";

// Null for any object that is not a MODEL, whose data must not be read as a Mesh.
const Mesh* ModelMesh(const pd3d_object& set, int32_t i) {
  const SceneObject& object = set.objects[i];
  return object.kind == KIND_MODEL ? static_cast<const Mesh*>(object.data) : nullptr;
}

}  // namespace

// Summed in 64 bits; LoadBoneSet sizes the skin array from it, so it must visit the same objects
// as NumberSkinVertices.
int64_t CountSkinVertices(const pd3d_object& set) {
  int64_t count = 0;
  for (int32_t i = 0; i < ObjectCount(set) && set.objects; ++i)
    if (const Mesh* mesh = ModelMesh(set, i)) count += mesh->vertexCount;
  return count;
}

// Numbers run on through the MODEL objects in set order: with 3 vertices in object 0, a non-model
// at 1 and 2 vertices in object 2, numbers 3 and 4 are object 2's vertices 0 and 1. The array must
// hold CountSkinVertices entries.
void NumberSkinVertices(const pd3d_object& set, SkinVertex* skin) {
  int32_t next = 0;
  for (int32_t i = 0; i < ObjectCount(set) && set.objects; ++i)
    if (const Mesh* mesh = ModelMesh(set, i))
      for (int32_t v = 0; v < mesh->vertexCount; ++v) {
        skin[next].object = i;
        skin[next].vertex = v;
        ++next;
      }
}

namespace {

int ReadBones(BoneSet& bones, ByteCursor& in) {
  // Widened before multiplying: 100,000,000 bones would need 5,200,000,000 bytes, past the 32-bit
  // range. Checking first also keeps a false count from causing a huge allocation.
  if (!in.Has(static_cast<int64_t>(bones.boneCount) * BON_BONE_SIZE)) return LoadFailure(END_OF_FILE);
  if (bones.boneCount == 0) return 1;
  bones.bones = static_cast<Bone*>(AllocZeroed(bones.boneCount, sizeof(Bone)));
  if (!bones.bones) return LoadFailure("- out of mem!\n");
  for (int32_t i = 0; i < bones.boneCount; ++i) {
    Bone& bone = bones.bones[i];
    in.Floats(bone.position, 3);
    in.Name(bone.name, BON_NAME_SIZE);
  }
  return 1;
}

// Needs the bones already read and skinCount already set, since both bone indices and vertex
// numbers are checked against them. A failure midway leaves the pair partly filled for Fail to
// release.
int ReadPair(BoneSet& bones, int32_t index, ByteCursor& in) {
  BonePair& pair = bones.pairs[index];
  if (!in.I32(pair.boneA) || !in.I32(pair.boneB) || !in.I32(pair.vertexCount) || !in.F32(pair.rollOffset))
    return LoadFailure(END_OF_FILE);
  for (int32_t bone : {pair.boneA, pair.boneB})
    if (bone < 0 || bone >= bones.boneCount)
      return LoadFailure("- pair %d: bone %d out of range (%d bones)!\n", index, bone, bones.boneCount);
  // Comes after the range check because it indexes the bones. It also refuses a pair naming one
  // bone twice, and, through the negated comparison, a NaN distance.
  if (!(Distance3(bones.bones[pair.boneA].position, bones.bones[pair.boneB].position) > 0.0f))
    return LoadFailure("- pair %d: its two bones lie at one point!\n", index);
  const int32_t n = pair.vertexCount;
  if (n < 0) return LoadFailure("- pair %d: vertex count %d out of range!\n", index, n);
  if (!in.Has(static_cast<int64_t>(n) * 4)) return LoadFailure(END_OF_FILE);
  if (n == 0) return 1;
  pair.vertices = static_cast<int32_t*>(AllocZeroed(n, 4));
  if (!pair.vertices) return LoadFailure("- out of mem!\n");
  for (int32_t v = 0; v < n; ++v) {
    // The result can be ignored: the check for n * 4 bytes above has already shown that the number
    // is there.
    in.I32(pair.vertices[v]);
    if (pair.vertices[v] < 0 || pair.vertices[v] >= bones.skinCount)
      return LoadFailure("- pair %d: vertex %d out of range (%d skin vertices)!\n", index, pair.vertices[v],
                         bones.skinCount);
  }
  return 1;
}

int ReadBody(BoneSet& bones, ByteCursor& in) {
  char magic[BON_MAGIC_FIELD];
  // The terminator is part of the comparison, so a longer word that merely begins with the magic
  // is refused.
  if (!in.Bytes(magic, BON_MAGIC_FIELD) || std::memcmp(magic, BON_MAGIC, sizeof BON_MAGIC) != 0)
    return LoadFailure("- no Bon-File!\n");
  if (!in.I32(bones.boneCount) || !in.I32(bones.pairCount)) return LoadFailure(END_OF_FILE);
  if (bones.boneCount < 0) return LoadFailure("- bone count %d out of range!\n", bones.boneCount);
  if (bones.pairCount < 0) return LoadFailure("- pair count %d out of range!\n", bones.pairCount);
  if (!ReadBones(bones, in)) return 0;
  // Each pair takes at least its 16 bytes: a count beyond the file is refused before allocating.
  if (!in.Has(static_cast<int64_t>(bones.pairCount) * BON_PAIR_SIZE)) return LoadFailure(END_OF_FILE);
  if (bones.pairCount == 0) return 1;
  // Zeroed memory matters here: if pair 2 of 5 fails, pairs 3 and 4 still have null vertex lists,
  // which FreeBoneSet skips.
  bones.pairs = static_cast<BonePair*>(AllocZeroed(bones.pairCount, sizeof(BonePair)));
  if (!bones.pairs) return LoadFailure("- out of mem!\n");
  for (int32_t i = 0; i < bones.pairCount; ++i)
    if (!ReadPair(bones, i, in)) return 0;
  return 1;
}

// The counts become -1 only after freeing, because FreeBoneSet walks the pairs by pairCount.
int Fail(BoneSet& bones) {
  FreeBoneSet(bones);
  bones.boneCount = bones.pairCount = -1;
  return 0;
}

}  // namespace

// Clears the record without freeing anything, so a set that is already loaded must go through
// FreeBoneSet first. Returns 1, or 0 with all arrays released and both counts at -1. The record
// keeps a pointer to the scene set, not a copy.
int LoadBoneSet(BoneSet& bones, pd3d_object& set, const char* fileName) {
  std::memset(&bones, 0, sizeof bones);
  pd3dState.loadProblem[0] = '\0';
  bones.set = &set;
  // Counted before the file is read, as ReadPair needs the total to check vertex numbers.
  const int64_t skinCount = CountSkinVertices(set);
  if (skinCount > 0) {
    bones.skin = static_cast<SkinVertex*>(AllocZeroed(skinCount, sizeof(SkinVertex)));
    if (!bones.skin) {
      LoadFailure("- out of mem!\n");
      return Fail(bones);
    }
    bones.skinCount = static_cast<int32_t>(skinCount);
  }
  FileHandle* file = FileOpen(fileName, "rb");
  if (!file) {
    LoadFailure("- file %s!\n", FileOpenFailure(fileName));
    return Fail(bones);
  }
  int32_t size = 0;
  unsigned char* data = FileReadAll(file, &size);
  FileClose(file);
  // A failed read becomes an empty cursor, so ReadBody refuses it at the magic and the failure
  // takes the usual path.
  ByteCursor in{data, data ? size : 0, 0};
  const int result = ReadBody(bones, in);
  if (data) pfree(data);
  if (!result) return Fail(bones);
  NumberSkinVertices(set, bones.skin);
  return 1;
}

// Also works on a partly loaded record. The vertex lists go before the pair array that holds their
// pointers, and the nulled pointers make a second call harmless. The scene set is left alone, and
// boneCount and pairCount keep their values.
void FreeBoneSet(BoneSet& bones) {
  if (bones.pairs)
    for (int32_t i = 0; i < bones.pairCount; ++i)
      if (bones.pairs[i].vertices) pfree(bones.pairs[i].vertices);
  if (bones.pairs) pfree(bones.pairs);
  if (bones.bones) pfree(bones.bones);
  if (bones.skin) pfree(bones.skin);
  bones.pairs = nullptr;
  bones.bones = nullptr;
  bones.skin = nullptr;
  bones.skinCount = 0;
}
