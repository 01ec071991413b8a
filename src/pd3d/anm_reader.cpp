// The Anm reader: bone tracks found by name, pair tracks by their two bones,
// every track padded and prepared as a spline channel. A file that leaves a
// bone or pair without its one track, or whose key times would make the
// spline divide by zero, is refused here rather than read past at posing time.

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/file.h"
#include "core/stackheap.h"
#include "pd3d/bones.h"
#include "pd3d/byte_cursor.h"
#include "pd3d/load_support.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/spline.h"

namespace {

constexpr const char* END_OF_FILE = "- unexpected end of file!\n";
constexpr int32_t PADDING = 4;  // two keys before the start, two after the end

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool HeaderValid(const unsigned char* header) {
  for (size_t i = 0; i < sizeof ANM_MAGIC; ++i)
    if (LowerAscii(static_cast<char>(header[i])) != ANM_MAGIC[i]) return false;
  return true;
}

struct Range {
  float start, end;  // s and e of the header
};

// A channel of K keys read as (time, value) from keys with stride floats per
// key, padded to K + 4 keys: times s - 2, s - 1, t1 .. tK, e + 1, e + 2 and
// values y1, y1, y1 .. yK, yK, yK (all 0 when K is 0), then prepared.
bool BuildChannel(SplineChannel& c, const float* keys, int32_t k, int stride, int column, Range range) {
  const int32_t n = k + PADDING;
  float* block = static_cast<float*>(AllocZeroed(n, 2 * sizeof(float) + sizeof(TrackSpline)));
  if (!block) return false;
  c.times = block;
  c.values = block + n;
  c.splines = reinterpret_cast<TrackSpline*>(block + 2 * n);
  const float first = k > 0 ? keys[column] : 0.0f;
  const float last = k > 0 ? keys[(k - 1) * stride + column] : 0.0f;
  c.times[0] = range.start - 2.0f;
  c.times[1] = range.start - 1.0f;
  c.values[0] = c.values[1] = first;
  for (int32_t i = 0; i < k; ++i) {
    c.times[i + 2] = keys[i * stride];
    c.values[i + 2] = keys[i * stride + column];
  }
  c.times[n - 2] = range.end + 1.0f;
  c.times[n - 1] = range.end + 2.0f;
  c.values[n - 2] = c.values[n - 1] = last;
  PrepareSpline(n, c.splines, c.times, c.values);
  return true;
}

// Whether the padded times of a track rise strictly: its keys lie after s - 1
// and before e + 1, none repeated or out of order.
bool TimesRise(const float* keys, int32_t k, int stride, Range range) {
  float previous = range.start - 2.0f;
  auto next = [&previous](float t) {
    const bool rises = t > previous;  // false for not-a-number too
    previous = t;
    return rises;
  };
  if (!next(range.start - 1.0f)) return false;
  for (int32_t i = 0; i < k; ++i)
    if (!next(keys[i * stride])) return false;
  return next(range.end + 1.0f) && next(range.end + 2.0f);
}

struct Reader {
  const BoneSet& bones;
  BoneAnim& anim;
  ByteCursor& in;
  Range range;
  int32_t* trackBone;  // the bone of each bone track, by its position in the file

  int KeysFailure(const char* what, int32_t index, const char* reason) {
    return LoadFailure("- %s track %d: %s!\n", what, static_cast<int>(index), reason);
  }

  // K and the keys of one track, checked; the caller frees the keys.
  float* Keys(const char* what, int32_t index, int32_t* k, int stride) {
    if (!in.I32(*k)) return LoadFailure(END_OF_FILE), nullptr;
    if (*k < 0) return KeysFailure(what, index, "key count out of range"), nullptr;
    if (!in.Has(static_cast<int64_t>(*k) * stride * 4)) return LoadFailure(END_OF_FILE), nullptr;
    float* keys = static_cast<float*>(AllocZeroed(*k > 0 ? *k * stride : 1, 4));
    if (!keys) return LoadFailure("- out of mem!\n"), nullptr;
    in.Floats(keys, *k * stride);
    if (!TimesRise(keys, *k, stride, range)) {
      pfree(keys);
      return KeysFailure(what, index, "key times not rising between start - 1 and end + 1"), nullptr;
    }
    return keys;
  }

  int BoneTrackAt(int32_t f) {
    char name[BON_NAME_SIZE + 1];
    if (!in.Name(name, BON_NAME_SIZE)) return LoadFailure(END_OF_FILE);
    int32_t bone = -1;
    for (int32_t g = 0; g < bones.boneCount; ++g)
      if (BoneNameMatches(bones.bones[g].name, name)) bone = g;  // of several, the last counts
    if (bone < 0) return LoadFailure("- bone track %d '%s' matches no bone!\n", static_cast<int>(f), name);
    BoneTrack& track = anim.boneTracks[bone];
    if (track.keyCount > 0) return LoadFailure("- bone '%s' has two tracks!\n", bones.bones[bone].name);
    trackBone[f] = bone;
    int32_t k = 0;
    float* keys = Keys("bone", f, &k, 4);
    if (!keys) return 0;
    track.keyCount = k + PADDING;
    const bool built = BuildChannel(track.x, keys, k, 4, 1, range) &&
                       BuildChannel(track.y, keys, k, 4, 2, range) &&
                       BuildChannel(track.z, keys, k, 4, 3, range);
    pfree(keys);
    return built ? 1 : LoadFailure("- out of mem!\n");
  }

  int32_t PairOf(int32_t a, int32_t b) const {
    for (int32_t i = 0; i < bones.pairCount; ++i) {
      const BonePair& pair = bones.pairs[i];
      if ((pair.boneA == a && pair.boneB == b) || (pair.boneA == b && pair.boneB == a)) return i;
    }
    return -1;
  }

  int PairTrackAt(int32_t f) {
    int32_t first = 0, second = 0;
    float scale = 0.0f;
    if (!in.I32(first) || !in.I32(second) || !in.F32(scale)) return LoadFailure(END_OF_FILE);
    for (int32_t t : {first, second})
      if (t < 0 || t >= bones.boneCount)
        return LoadFailure("- pair track %d: bone track %d out of range!\n", f, t);
    const int32_t index = PairOf(trackBone[first], trackBone[second]);
    if (index < 0) return LoadFailure("- pair track %d matches no pair!\n", f);
    PairTrack& track = anim.pairTracks[index];
    if (track.keyCount > 0) return LoadFailure("- pair %d has two tracks!\n", index);
    int32_t k = 0;
    float* keys = Keys("pair", f, &k, 3);
    if (!keys) return 0;
    track.keyCount = k + PADDING;
    track.scale = scale;
    const bool built =
        BuildChannel(track.a, keys, k, 3, 1, range) && BuildChannel(track.b, keys, k, 3, 2, range);
    pfree(keys);
    return built ? 1 : LoadFailure("- out of mem!\n");
  }
};

int ReadBody(const BoneSet& bones, BoneAnim& anim, ByteCursor& in) {
  unsigned char header[ANM_HEADER_SIZE];
  if (!in.Bytes(header, ANM_HEADER_SIZE) || !HeaderValid(header)) return LoadFailure("- no Anm-File!\n");
  Range range;
  ByteCursor fields{header, ANM_HEADER_SIZE, ANM_OFFSET_START};
  fields.F32(range.start);
  fields.F32(range.end);
  anim.duration = range.end;
  if (bones.boneCount < 0 || bones.pairCount < 0) return LoadFailure("- bone set not loaded!\n");
  anim.boneTrackCount = bones.boneCount;
  anim.pairTrackCount = bones.pairCount;
  if (bones.boneCount > 0) {
    anim.boneTracks = static_cast<BoneTrack*>(AllocZeroed(bones.boneCount, sizeof(BoneTrack)));
    if (!anim.boneTracks) return LoadFailure("- out of mem!\n");
  }
  if (bones.pairCount > 0) {
    anim.pairTracks = static_cast<PairTrack*>(AllocZeroed(bones.pairCount, sizeof(PairTrack)));
    if (!anim.pairTracks) return LoadFailure("- out of mem!\n");
  }
  int32_t* trackBone = static_cast<int32_t*>(AllocZeroed(bones.boneCount > 0 ? bones.boneCount : 1, 4));
  if (!trackBone) return LoadFailure("- out of mem!\n");
  Reader reader{bones, anim, in, range, trackBone};
  int ok = 1;
  for (int32_t f = 0; ok && f < bones.boneCount; ++f) ok = reader.BoneTrackAt(f);
  for (int32_t f = 0; ok && f < bones.pairCount; ++f) ok = reader.PairTrackAt(f);
  pfree(trackBone);
  return ok;
}

}  // namespace

bool BoneNameMatches(const char* boneName, const char* trackName) {
  for (size_t i = 0;; ++i) {
    if (LowerAscii(boneName[i]) != LowerAscii(trackName[i])) return false;
    if (trackName[i] == ':' || trackName[i] == 0) return true;
  }
}

BoneAnim* LoadBoneAnim(const BoneSet& bones, const char* fileName) {
  pd3dState.loadProblem[0] = '\0';
  FileHandle* file = FileOpen(fileName, "rb");
  if (!file) {
    std::snprintf(pd3dState.loadProblem, sizeof pd3dState.loadProblem, "%s", FileOpenFailure(fileName));
    return nullptr;
  }
  int32_t size = 0;
  unsigned char* data = FileReadAll(file, &size);
  FileClose(file);
  BoneAnim* anim = static_cast<BoneAnim*>(AllocZeroed(1, sizeof(BoneAnim)));
  ByteCursor in{data, data ? size : 0, 0};
  const int result = anim ? ReadBody(bones, *anim, in) : LoadFailure("- out of mem!\n");
  if (data) pfree(data);
  if (result) return anim;
  FreeBoneAnim(anim);
  return nullptr;
}

static void FreeChannel(SplineChannel& channel) {
  if (channel.times) pfree(channel.times);
  channel = SplineChannel{};
}

void FreeBoneAnim(BoneAnim* anim) {
  if (!anim) return;
  for (int32_t i = 0; anim->boneTracks && i < anim->boneTrackCount; ++i) {
    FreeChannel(anim->boneTracks[i].x);
    FreeChannel(anim->boneTracks[i].y);
    FreeChannel(anim->boneTracks[i].z);
  }
  for (int32_t i = 0; anim->pairTracks && i < anim->pairTrackCount; ++i) {
    FreeChannel(anim->pairTracks[i].a);
    FreeChannel(anim->pairTracks[i].b);
  }
  if (anim->boneTracks) pfree(anim->boneTracks);
  if (anim->pairTracks) pfree(anim->pairTracks);
  pfree(anim);
}
