/*
 * Turns a bone description's text into a BoneDescription, stopping at the first line that breaks a
 * rule. ReadBoneDescription feeds the lines to one Parser, whose Statement picks a method by the
 * first word; the methods append to the caller's result and keep in the Parser what only the
 * reading needs. Names are looked up as each line is read, so a bone must stand before its pairs
 * and keys, and a pair before its angles and scales. Sharing out vertices among the auto pairs and
 * filling in default tracks wait for the end of the file, since later lines can change both.
 */
#include "bone_description.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "carry.h"
#include "core/stackheap.h"
#include "pd3d/bone_frame.h"
#include "pd3d/bones.h"
#include "pd3d/p3d_check.h"
#include "pd3d/pd3d_state.h"

namespace {

// A whole word as a float.
bool ParseFloat(const std::string& word, float* value) {
  char* end = nullptr;
  *value = std::strtof(word.c_str(), &end);
  // An empty word also leaves end at a zero byte, so it is refused by itself. "nan" passes strtof,
  // which is why the time checks below are written as negated comparisons.
  return !word.empty() && *end == 0;
}

bool ParseInt(const std::string& word, int32_t* value) {
  char* end = nullptr;
  const long number = std::strtol(word.c_str(), &end, 10);
  *value = static_cast<int32_t>(number);
  // Where long is wider than 32 bits, 3000000000 is cut by the cast above but refused here, so
  // value counts only when the result is true.
  return !word.empty() && *end == 0 && number >= INT32_MIN && number <= INT32_MAX;
}

// Keeps the slash: "a/b.txt" gives "a/", and a bare "b.txt" gives "", which leaves a model's
// relative name as it is.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// State of one reading. path, error and out must be set before the first Statement; error and out
// belong to the caller.
struct Parser {
  std::string path;
  int line = 0;
  std::string* error;
  BoneDescription* out;
  std::vector<float> skin;  // 3 floats per skin vertex of the model
  bool haveModel = false;
  // Indices into out->bon.pairs, in file order.
  std::vector<int32_t> autoPairs;
  // Grows with out->bon.pairs in AddPair, so both share their indices.
  std::vector<bool> scaled;  // per pair: a "scale" line was given

  // Returns false so that a caller can report and give up in one return statement.
  bool Fail(const std::string& what) {
    *error = path + ":" + std::to_string(line) + ": " + what;
    return false;
  }

  // Takes exactly count words and leaves the rest of the line unread, so a roll angle can be
  // followed by more words; statements that end with their numbers call AtEnd next.
  bool Numbers(std::istringstream& in, float* values, int count, const char* what) {
    for (int i = 0; i < count; ++i) {
      std::string word;
      if (!(in >> word) || !ParseFloat(word, &values[i])) return Fail(std::string("expected ") + what);
    }
    return true;
  }

  bool AtEnd(std::istringstream& in) {
    std::string rest;
    if (in >> rest) return Fail("unexpected '" + rest + "'");
    return true;
  }

  // Index of a bone already declared, or -1 with the error set. The match is exact: "hip" does not
  // find "Hip", though AddBone would refuse to have both.
  int32_t Bone(const std::string& name) {
    for (size_t i = 0; i < out->bon.bones.size(); ++i)
      if (out->bon.bones[i].name == name) return static_cast<int32_t>(i);
    Fail("unknown bone '" + name + "'");
    return -1;
  }

  int32_t Pair(std::istringstream& in) {
    std::string a, b;
    if (!(in >> a >> b)) return Fail("expected two bone names"), -1;
    const int32_t ia = Bone(a), ib = Bone(b);
    if (ia < 0 || ib < 0) return -1;
    // A pair is found with its bones named in either order.
    for (size_t i = 0; i < out->bon.pairs.size(); ++i) {
      const BonOutPair& p = out->bon.pairs[i];
      if ((p.boneA == ia && p.boneB == ib) || (p.boneA == ib && p.boneB == ia))
        return static_cast<int32_t>(i);
    }
    return Fail("no pair of '" + a + "' and '" + b + "'"), -1;
  }

  bool Model(std::istringstream& in) {
    std::string file;
    // With a file name present, the failure came from AtEnd, which has already written its
    // message; only a missing name needs one here.
    if (!(in >> file) || !AtEnd(in)) return file.empty() ? Fail("expected a P3D file") : false;
    if (haveModel) return Fail("a second model line");
    const std::string full = file[0] == '/' ? file : DirectoryOf(path) + file;
    // Read as check mode reads sets: quietly, textures given back (their problems are p3dwrite's).
    struct Read {
      std::vector<float>* skin;
      std::string problem;
    };
    // The callback captures nothing, so the vertex list and the problem text reach it through the
    // context pointer.
    Read read{&skin, ""};
    const auto collect = [](pd3d_object& set, int loaded, void* context) {
      Read& r = *static_cast<Read*>(context);
      if (!loaded) {
        r.problem = pd3dState.loadProblem;
        return;
      }
      std::vector<SkinVertex> numbers(static_cast<size_t>(CountSkinVertices(set)));
      NumberSkinVertices(set, numbers.data());
      for (const SkinVertex& v : numbers) {
        // Three floats are appended per vertex in numbering order, so vertex n starts at skin[3 *
        // n].
        const float* at = SkinVertexPosition(set, v);
        r.skin->insert(r.skin->end(), at, at + 3);
      }
    };
    const auto ignore = [](void*, const char*) {};
    if (!WithCheckedSet(full.c_str(), ProblemSink{ignore, nullptr}, collect, &read))
      return Fail("'" + full + "' is no P3D file the engine can read (" + read.problem + ")");
    haveModel = true;
    return true;
  }

  bool AddBone(std::istringstream& in) {
    BonOutBone bone;
    if (!(in >> bone.name)) return Fail("expected a bone name");
    // The name must be shorter than the field, which leaves a byte for a terminating zero.
    if (bone.name.size() >= static_cast<size_t>(BON_NAME_SIZE))
      return Fail("bone name longer than 39 characters");
    if (!Numbers(in, bone.position, 3, "X Y Z") || !AtEnd(in)) return false;
    // The match is asked both ways round, so a clash is found whichever of the two names was
    // declared first.
    for (const BonOutBone& other : out->bon.bones)
      if (BoneNameMatches(other.name.c_str(), bone.name.c_str()) ||
          BoneNameMatches(bone.name.c_str(), other.name.c_str()))
        return Fail("bone names '" + other.name + "' and '" + bone.name +
                    "' are one to the animation (letters without regard to case, up to the first ':')");
    out->bon.bones.push_back(bone);
    return true;
  }

  bool AddPair(std::istringstream& in) {
    std::string a, b;
    if (!(in >> a >> b)) return Fail("expected two bone names");
    BonOutPair pair;
    pair.boneA = Bone(a);
    pair.boneB = Bone(b);
    if (pair.boneA < 0 || pair.boneB < 0) return false;
    const float* p = out->bon.bones[pair.boneA].position;
    const float* q = out->bon.bones[pair.boneB].position;
    // A segment without length has no direction to take rest angles from, and its default scale
    // would be 0.
    if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2]) return Fail("the bones of a pair lie at one point");
    for (const BonOutPair& other : out->bon.pairs)
      if ((other.boneA == pair.boneA && other.boneB == pair.boneB) ||
          (other.boneA == pair.boneB && other.boneB == pair.boneA))
        return Fail("a second pair of '" + a + "' and '" + b + "'");
    bool automatic = false;
    // The options may come in any order and mix: a pair can list vertices and be auto as well.
    for (std::string word; in >> word;) {
      int32_t v = 0;
      if (word == "roll") {
        if (!Numbers(in, &pair.rollOffset, 1, "a roll angle")) return false;
      } else if (word == "auto") {
        automatic = true;
      } else if (ParseInt(word, &v)) {
        if (!haveModel) return Fail("carried vertices need a model line before them");
        // 300 floats in skin make 100 vertices, numbered 0 to 99.
        if (v < 0 || static_cast<size_t>(v) >= skin.size() / 3)
          return Fail("vertex " + word + " out of range (the model has " + std::to_string(skin.size() / 3) +
                      " vertices)");
        pair.vertices.push_back(v);
      } else {
        return Fail("unexpected '" + word + "'");
      }
    }
    if (automatic && !haveModel) return Fail("auto needs a model line before it");
    // The size before the push is the index the new pair is about to get.
    if (automatic) autoPairs.push_back(static_cast<int32_t>(out->bon.pairs.size()));
    out->bon.pairs.push_back(pair);
    scaled.push_back(false);
    return true;
  }

  bool Times(std::istringstream& in) {
    float range[2];
    if (!Numbers(in, range, 2, "START END") || !AtEnd(in)) return false;
    if (out->animated) return Fail("a second times line");
    // Equal times are accepted; the negated form also refuses a NaN, for which every ordering
    // comparison is false.
    if (!(range[1] >= range[0])) return Fail("the end time lies before the start time");
    out->animated = true;
    out->anm.start = range[0];
    out->anm.end = range[1];
    return true;
  }

  // A key time after the previous key of its track, within (start - 1, end + 1).
  bool KeyTime(float time, float previous, bool first) {
    if (!out->animated) return Fail("keys need a times line before them");
    // Both bounds are exclusive: with times 0 to 10, keys at -0.5 and 10.5 pass, keys at -1 and 11
    // do not.
    if (!(time > out->anm.start - 1.0f) || !(time < out->anm.end + 1.0f))
      return Fail("key time outside start - 1 to end + 1");
    // The first key has no predecessor, so previous is ignored for it; equal times are refused.
    if (!first && !(time > previous)) return Fail("key time not after the track's previous key");
    return true;
  }

  bool Key(std::istringstream& in) {
    std::string name;
    if (!(in >> name)) return Fail("expected a bone name");
    const int32_t bone = Bone(name);
    float v[4];
    if (bone < 0 || !Numbers(in, v, 4, "TIME X Y Z") || !AtEnd(in)) return false;
    // Bones may be declared between keys, so the tracks are brought up to the current count before
    // indexing; resize keeps the keys already read.
    out->anm.boneTracks.resize(out->bon.bones.size());
    auto& keys = out->anm.boneTracks[static_cast<size_t>(bone)].keys;
    if (!KeyTime(v[0], keys.empty() ? 0 : keys.back().time, keys.empty())) return false;
    keys.push_back(AnmOutBoneKey{v[0], v[1], v[2], v[3]});
    return true;
  }

  bool Angle(std::istringstream& in) {
    const int32_t pair = Pair(in);
    float v[3];
    if (pair < 0 || !Numbers(in, v, 3, "TIME A B") || !AtEnd(in)) return false;
    out->anm.pairTracks.resize(out->bon.pairs.size());
    auto& keys = out->anm.pairTracks[static_cast<size_t>(pair)].keys;
    if (!KeyTime(v[0], keys.empty() ? 0 : keys.back().time, keys.empty())) return false;
    // A and B are stored as given, even if this line names the bones in the opposite order to the
    // pair line.
    keys.push_back(AnmOutPairKey{v[0], v[1], v[2]});
    return true;
  }

  bool Scale(std::istringstream& in) {
    const int32_t pair = Pair(in);
    float k;
    if (pair < 0 || !Numbers(in, &k, 1, "a scale") || !AtEnd(in)) return false;
    out->anm.pairTracks.resize(out->bon.pairs.size());
    out->anm.pairTracks[static_cast<size_t>(pair)].scale = k;
    // Tells FinishAnimation to keep this scale instead of the bind length. A later scale line for
    // the same pair replaces it.
    scaled[static_cast<size_t>(pair)] = true;
    return true;
  }

  bool Statement(const std::string& text) {
    std::istringstream in(text);
    std::string word;
    // A blank line, or one that held just a comment, is no error.
    if (!(in >> word)) return true;
    if (word == "model") return Model(in);
    if (word == "bone") return AddBone(in);
    if (word == "pair") return AddPair(in);
    if (word == "times") return Times(in);
    if (word == "key") return Key(in);
    if (word == "angle") return Angle(in);
    if (word == "scale") return Scale(in);
    return Fail("unknown statement '" + word + "'");
  }

  // Tracks in file order, with the defaults for bones and pairs without keys.
  void FinishAnimation() {
    AnmOutFile& anm = out->anm;
    // Bones and pairs declared after the last key or scale line have no track yet.
    anm.boneTracks.resize(out->bon.bones.size());
    anm.pairTracks.resize(out->bon.pairs.size());
    for (size_t i = 0; i < anm.boneTracks.size(); ++i) {
      const BonOutBone& bone = out->bon.bones[i];
      anm.boneTracks[i].name = bone.name;
      // A bone without keys gets a single one at the start time, at its bind position.
      if (anm.boneTracks[i].keys.empty())
        anm.boneTracks[i].keys.push_back(
            AnmOutBoneKey{anm.start, bone.position[0], bone.position[1], bone.position[2]});
    }
    for (size_t i = 0; i < anm.pairTracks.size(); ++i) {
      const BonOutPair& pair = out->bon.pairs[i];
      AnmOutPairTrack& track = anm.pairTracks[i];
      track.first = pair.boneA;
      track.second = pair.boneB;
      const float* p = out->bon.bones[pair.boneA].position;
      const float* q = out->bon.bones[pair.boneB].position;
      if (!scaled[i]) {
        float d2 = 0;
        // Squared bind length: from (0, 0, 0) to (3, 4, 0) it is 9 + 16 = 25, which makes the
        // scale 5.
        for (int j = 0; j < 3; ++j) d2 += (q[j] - p[j]) * (q[j] - p[j]);
        track.scale = std::sqrt(d2);
      }
      if (track.keys.empty()) {
        AnmOutPairKey key{anm.start, 0, 0};
        RestAngles(p, q, &key.angleA, &key.angleB);
        track.keys.push_back(key);
      }
    }
  }
};

}  // namespace

// A file that cannot be opened leaves out untouched; a later failure leaves in it what was read up
// to then.
bool ReadBoneDescription(const std::string& path, BoneDescription* out, std::string* error) {
  std::ifstream file(path);
  if (!file) {
    *error = path + ": cannot be opened";
    return false;
  }
  *out = BoneDescription{};
  Parser parser;
  parser.path = path;
  parser.error = error;
  parser.out = out;
  for (std::string text; std::getline(file, text);) {
    ++parser.line;
    const size_t hash = text.find('#');
    // The cut comes before any word is read, so neither a name nor a model path can contain '#'.
    if (hash != std::string::npos) text.resize(hash);
    if (!parser.Statement(text)) return false;
  }
  // A scale line is accepted before the times line, so its absence can be told only at the end;
  // keys are already refused by KeyTime.
  if (!out->animated && (!out->anm.boneTracks.empty() || !out->anm.pairTracks.empty())) {
    *error = path + ": keys or scales without a times line";
    return false;
  }
  // Counts taken before the sharing, because an auto pair may also list vertices itself: one that
  // goes from 3 to 10 is reported as having taken 7.
  std::vector<size_t> listed;
  for (int32_t pair : parser.autoPairs)
    listed.push_back(out->bon.pairs[static_cast<size_t>(pair)].vertices.size());
  // Runs after the last line, since any later pair could still list a vertex and so keep it from
  // the auto pairs.
  CarryByNearestSegment(out->bon, parser.autoPairs, parser.skin);
  for (size_t i = 0; i < parser.autoPairs.size(); ++i) {
    const size_t now = out->bon.pairs[static_cast<size_t>(parser.autoPairs[i])].vertices.size();
    out->autoTaken.emplace_back(parser.autoPairs[i], static_cast<int32_t>(now - listed[i]));
  }
  if (out->animated) parser.FinishAnimation();
  return true;
}
