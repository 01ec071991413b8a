// Bone sets and bone animations: the Bon and Anm readers with their refusals,
// skin-vertex numbering, name matching, padded channels and clamping, binding
// and posing.

#include <cmath>
#include <string>

#include "bone_fixture.h"
#include "pd3d_fixture.h"

namespace {

using namespace bone_fixture;

// Exercises the bone code directly, without scripts. The order is fixed: the model goes into set,
// LoadBoneSet checks a Bon file against its vertices, BindBoneSet ties the bones to the model, and
// LoadBoneAnim matches tracks to those bones. BindBoneAnim then hands over the pair scales,
// EvalBoneAnim writes the bone positions for a time, and PoseBoneSet moves the model's vertices.
// The tests share set, bones and anim, which TearDown frees, so a test that loads again in a loop
// frees the earlier round first.
class BonesTest : public BoneSetFixture {
 protected:
  void LoadArm(const BonOutFile& bon = Arm()) {
    ASSERT_EQ(Load(set, FileOf({ArmModel()})), 1);
    WriteFile("arm.bon", BuildBon(bon));
    ASSERT_EQ(LoadBoneSet(bones, set, "arm.bon"), 1);
    BindBoneSet(bones);
  }

  // Loads the animation; its "- " line (if any) goes to output.
  BoneAnim* LoadAnm(const AnmOutFile& file, std::string* output = nullptr) {
    WriteFile("arm.anm", BuildAnm(file));
    // Only the load itself is captured, so the text can be compared whole. The result belongs to
    // the caller; tests store it in anim to have it freed.
    testing::internal::CaptureStdout();
    BoneAnim* loaded = LoadBoneAnim(bones, "arm.anm");
    const std::string printed = testing::internal::GetCapturedStdout();
    if (output) *output = printed;
    return loaded;
  }

  // The floats of a model lie in one row, so Vertex(0) to Vertex(0) + 15 spans all five vertices
  // of the arm. The pointer is fetched anew on each call because a reload replaces the mesh.
  float* Vertex(int i) { return &MeshAt(set, 0).vertices[i * 3]; }
};

TEST_F(BonesTest, SkinVerticesAreNumberedOverTheModelsOnly) {
  P3dOutObject sun;
  sun.kind = KIND_SUN;
  // Three triangle vertices and five arm vertices make 8 skin vertices. The sun adds none but
  // still counts as an object, so skin vertex 3 is object 2, vertex 0.
  ASSERT_EQ(Load(set, FileOf({Triangle("white"), sun, ArmModel()})), 1);
  BonOutFile bon = Arm();
  bon.pairs[1].vertices = {3, 7};  // 3: the second model's first vertex; 7 is its fifth and the last
  WriteFile("arm.bon", BuildBon(bon));
  ASSERT_EQ(LoadBoneSet(bones, set, "arm.bon"), 1);
  ASSERT_EQ(bones.skinCount, 8);
  const int expected[8][2] = {{0, 0}, {0, 1}, {0, 2}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(bones.skin[i].object, expected[i][0]) << i;
    EXPECT_EQ(bones.skin[i].vertex, expected[i][1]) << i;
  }
}

TEST_F(BonesTest, BonFilesTheEngineCannotUseAreRefusedWithTheirLine) {
  using Bytes = std::vector<unsigned char>;
  struct Case {
    const char* what;
    void (*spoil)(BonOutFile& bon);    // the description, before writing
    void (*spoilBytes)(Bytes& bytes);  // the written bytes; may be null
    const char* line;
  };
  // For cases that damage the written bytes instead of the description. In the negative count, 24
  // + 3 * 52 skips what precedes the first pair, and 8 + 3 reaches the top byte of its vertex
  // count: 2 with that byte set to 0x80 reads as -2147483646.
  const auto none = [](BonOutFile&) {};
  const Case cases[] = {
      {"magic in lower case", [](BonOutFile& b) { b.magic = "bonefile"; }, nullptr, "- no Bon-File!\n"},
      {"magic with more letters", [](BonOutFile& b) { b.magic = "BONEFILES"; }, nullptr, "- no Bon-File!\n"},
      {"pair bone out of range", [](BonOutFile& b) { b.pairs[1].boneB = 3; }, nullptr,
       "- pair 1: bone 3 out of range (3 bones)!\n"},
      {"negative bone index", [](BonOutFile& b) { b.pairs[0].boneA = -1; }, nullptr,
       "- pair 0: bone -1 out of range (3 bones)!\n"},
      {"skin vertex out of range",
       [](BonOutFile& b) {
         // The model has five vertices, so 5 is the first index out of range, while the 0 before
         // it is accepted.
         b.pairs[0].vertices = {0, 5};
       },
       nullptr, "- pair 0: vertex 5 out of range (5 skin vertices)!\n"},
      {"bones at one point", [](BonOutFile& b) { b.bones[2] = BoneAt("Hand", ELBOW); }, nullptr,
       "- pair 1: its two bones lie at one point!\n"},
      {"file cut short", none, [](Bytes& bytes) { bytes.resize(bytes.size() - 2); },
       "- unexpected end of file!\n"},
      {"pair count beyond the file", none, [](Bytes& bytes) { bytes[20] = 200; },
       "- unexpected end of file!\n"},
      {"negative vertex count", none, [](Bytes& bytes) { bytes[24 + 3 * 52 + 8 + 3] = 0x80; },
       "- pair 0: vertex count -2147483646 out of range!\n"},
  };
  ASSERT_EQ(Load(set, FileOf({ArmModel()})), 1);
  // Counted after the model is loaded, so any difference later comes from the bone set alone.
  const int32_t used = StackHeapUsedCount();
  for (const Case& c : cases) {
    BonOutFile bon = Arm();
    c.spoil(bon);
    Bytes bytes = BuildBon(bon);
    if (c.spoilBytes) c.spoilBytes(bytes);
    WriteFile("bad.bon", bytes);
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadBoneSet(bones, set, "bad.bon"), 0) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.what;
    // After a refusal both counts are -1 and no block is held, so the same record can go straight
    // into the next load.
    EXPECT_EQ(bones.boneCount, -1) << c.what;
    EXPECT_EQ(bones.pairCount, -1) << c.what;
    EXPECT_EQ(StackHeapUsedCount(), used) << c.what << ": a failed load keeps no block";
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(LoadBoneSet(bones, set, "missing.bon"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "- file not found!\n");
}

// Names are compared without case up to and including the first colon, and what follows it is
// ignored. The colon itself must be in both: 'Elbow:L' matches 'elbow:R' but not 'elbow'. Without
// a colon the whole name has to agree, so 'Han' is not 'Hand'.
TEST_F(BonesTest, TrackNamesMatchWithoutCaseUpToTheFirstColon) {
  struct Case {
    const char* bone;
    const char* track;
    bool matches;
  };
  const Case cases[] = {
      {"Hand", "HAND", true},      {"Hand", "Han", false},
      {"Han", "Hand", false},      {"Elbow:L", "elbow:R", true},
      {"Elbow:L", "elbow", false}, {"Elbow", "elbow:L", false},
      {"arm:x", "ARM:", true},     {"", "", true},
      {"a:b", "a;b", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BoneNameMatches(c.bone, c.track), c.matches) << c.bone << " / " << c.track;
}

TEST_F(BonesTest, AnAnimationHeaderInCapitalsAndTracksInOtherCaseLoad) {
  LoadArm();
  AnmOutFile file = Rest(Arm());
  // Unlike the magic of a Bon file, which is refused in lower case, this header is accepted in
  // either case.
  file.magic = "ANIMATE DATA 3";
  file.boneTracks[0].name = "SHOULDER";
  file.boneTracks[1].name = "elbow:right";  // matches "Elbow:L": the names agree up to the ':'
  // The elbow is bound at x = 3, so reading 5 back proves that this track was matched to bone 1.
  file.boneTracks[1].keys[0].x = 5;
  std::string output;
  anim = LoadAnm(file, &output);
  ASSERT_NE(anim, nullptr) << output;
  EvalBoneAnim(bones, *anim, 0);
  EXPECT_FLOAT_EQ(bones.bones[1].position[0], 5.0f);
}

TEST_F(BonesTest, APairTrackGivenBackwardsFindsItsPair) {
  LoadArm();
  AnmOutFile file = Rest(Arm());
  // After both swaps the file lists the forearm first and then the upper arm as (1, 0). The scale
  // 7 must still reach pair 0, and pair 1 must keep its own length of 10.
  std::swap(file.pairTracks[0].first, file.pairTracks[0].second);
  file.pairTracks[0].scale = 7;
  std::swap(file.pairTracks[0], file.pairTracks[1]);  // and the tracks in the other order
  anim = LoadAnm(file);
  ASSERT_NE(anim, nullptr);
  // The scales reach the pairs here, not when the animation is loaded.
  BindBoneAnim(bones, *anim);
  EXPECT_FLOAT_EQ(bones.pairs[0].scale, 7.0f);
  EXPECT_FLOAT_EQ(bones.pairs[1].scale, Length(ELBOW, HAND));
}

// Key times must rise strictly and lie strictly between start - 1 and end + 1. With the range 0 to
// 10 that refuses -1 and 11 themselves. A start of 10 with an end of 7 gives the limits 9 and 8,
// between which no time fits.
TEST_F(BonesTest, AnimationsTheReaderCannotMatchOrPrepareAreRefused) {
  struct Case {
    const char* what;
    void (*spoil)(AnmOutFile& file);
    const char* line;
  };
  const Case cases[] = {
      {"other header", [](AnmOutFile& f) { f.magic = "animate data 2"; }, "- no Anm-File!\n"},
      {"track of no bone", [](AnmOutFile& f) { f.boneTracks[1].name = "Knee"; },
       "- bone track 1 'Knee' matches no bone!\n"},
      {"two tracks for one bone", [](AnmOutFile& f) { f.boneTracks[2].name = "shoulder"; },
       "- bone 'Shoulder' has two tracks!\n"},
      {"pair track of no pair", [](AnmOutFile& f) { f.pairTracks[1].first = 0; },
       "- pair track 1 matches no pair!\n"},
      {"two tracks for one pair", [](AnmOutFile& f) { f.pairTracks[1] = f.pairTracks[0]; },
       "- pair 0 has two tracks!\n"},
      {"bone track position out of range", [](AnmOutFile& f) { f.pairTracks[0].second = 3; },
       "- pair track 0: bone track 3 out of range!\n"},
      {"key at s - 1", [](AnmOutFile& f) { f.boneTracks[0].keys[0].time = -1; },
       "- bone track 0: key times not rising between start - 1 and end + 1!\n"},
      {"key at e + 1", [](AnmOutFile& f) { f.boneTracks[2].keys[0].time = 11; },
       "- bone track 2: key times not rising between start - 1 and end + 1!\n"},
      {"repeated key time", [](AnmOutFile& f) { f.pairTracks[1].keys.push_back(f.pairTracks[1].keys[0]); },
       "- pair track 1: key times not rising between start - 1 and end + 1!\n"},
      {"decreasing key times",
       [](AnmOutFile& f) {
         // Puts a key at time 4 before the one at 0, so both times are in range but fall.
         f.boneTracks[1].keys.insert(f.boneTracks[1].keys.begin(), AnmOutBoneKey{4, 0, 0, 0});
       },
       "- bone track 1: key times not rising between start - 1 and end + 1!\n"},
      {"end before start - 2", [](AnmOutFile& f) { f.start = 10, f.end = 7; },
       "- bone track 0: key times not rising between start - 1 and end + 1!\n"},
  };
  LoadArm();
  // The arm stays loaded through all cases; only blocks of the refused animations could change
  // this count.
  const int32_t used = StackHeapUsedCount();
  for (const Case& c : cases) {
    AnmOutFile file = Rest(Arm());
    c.spoil(file);
    std::string output;
    EXPECT_EQ(LoadAnm(file, &output), nullptr) << c.what;
    EXPECT_EQ(output, c.line) << c.what;
    EXPECT_EQ(StackHeapUsedCount(), used) << c.what << ": a failed load keeps no block";
  }
  // One missing byte at the end is enough for a refusal.
  std::vector<unsigned char> cut = BuildAnm(Rest(Arm()));
  cut.resize(cut.size() - 1);
  WriteFile("cut.anm", cut);
  testing::internal::CaptureStdout();
  EXPECT_EQ(LoadBoneAnim(bones, "cut.anm"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "- unexpected end of file!\n");
  EXPECT_EQ(LoadBoneAnim(bones, "missing.anm"), nullptr);
}

TEST_F(BonesTest, TimesAreClampedAndSingleOrNoKeysHoldTheirValue) {
  LoadArm();
  AnmOutFile file = Rest(Arm());
  file.boneTracks[0].keys = {AnmOutBoneKey{0, 0, 0, 0}, AnmOutBoneKey{4, 2, 8, 1},
                             AnmOutBoneKey{10, 10, 0, 3}};
  // A single key at time 6 must give its value before and after it as well, which the loop below
  // checks at 0, 3, 6 and 10.
  file.boneTracks[1].keys = {AnmOutBoneKey{6, 7, 8, 9}};
  // A track without keys yields 0, not the bind position: the hand is bound at y = -2 and is
  // expected at 0.
  file.boneTracks[2].keys.clear();
  anim = LoadAnm(file);
  ASSERT_NE(anim, nullptr);
  // Three keys are stored as seven; the other four are padding added by the reader.
  EXPECT_EQ(anim->boneTracks[0].keyCount, 7);
  // Evaluates anew on each call and overwrites all bone positions, so the value has to be taken at
  // once.
  auto at = [&](float t, int bone, int axis) {
    EvalBoneAnim(bones, *anim, t);
    return bones.bones[bone].position[axis];
  };
  EXPECT_FLOAT_EQ(at(4, 0, 1), 8.0f);  // the curve passes through its keys
  EXPECT_FLOAT_EQ(at(10, 0, 0), 10.0f);
  // Compared exactly, because a time beyond the end is clamped to 10 and so runs the very same
  // calculation.
  EXPECT_EQ(at(25, 0, 0), at(10, 0, 0));
  EXPECT_EQ(at(-3, 0, 2), at(0, 0, 2));
  EXPECT_FLOAT_EQ(at(0, 0, 0), 0.0f);
  for (float t : {0.0f, 3.0f, 6.0f, 10.0f}) {
    EXPECT_FLOAT_EQ(at(t, 1, 2), 9.0f) << t;
    EXPECT_EQ(at(t, 2, 1), 0.0f) << t;
  }
}

TEST_F(BonesTest, PosingAtTheBindPoseReturnsEveryCarriedVertex) {
  // The upper arm runs along the x axis too, where the frame's first angle is 0.
  for (bool alongX : {false, true}) {
    // The animation goes first, then the bone set and the model it was bound to. The first round
    // has nothing loaded yet.
    FreeBoneAnim(anim);
    anim = nullptr;
    FreeBoneSet(bones);
    FreeSet(&set);
    BonOutFile bon = Arm();
    // 13 is also the length from the shoulder to the usual elbow (3, 4, 12), so only the direction
    // of the pair changes.
    if (alongX) bon.bones[1] = BoneAt("Elbow:L", std::vector<float>{-13, 0, 0}.data());
    LoadArm(bon);
    const std::vector<float> before(MeshAt(set, 0).vertices, MeshAt(set, 0).vertices + 15);
    // Rest is built from the altered bones, so its positions, lengths and angles fit this round's
    // bind pose.
    anim = LoadAnm(Rest(bon));
    ASSERT_NE(anim, nullptr);
    BindBoneAnim(bones, *anim);
    EvalBoneAnim(bones, *anim, 5);
    PoseBoneSet(bones);
    for (int i = 0; i < 15; ++i)
      EXPECT_NEAR(MeshAt(set, 0).vertices[i], before[i], 2e-3f) << alongX << " " << i;
  }
}

TEST_F(BonesTest, PosingMovesStretchesAndRollsTheCarriedVertices) {
  // One pair along z from (0, 0, 0) to (0, 0, 10) carrying (1, 0, 5).
  ASSERT_EQ(Load(set, FileOf({ArmModel()})), 1);
  const float base[3] = {0, 0, 0}, top[3] = {0, 0, 10};
  // Halfway along the pair and 1 away from it, so that movement along and across the segment can
  // be told apart.
  Vertex(0)[0] = 1, Vertex(0)[1] = 0, Vertex(0)[2] = 5;
  BonOutFile bon;
  bon.bones = {BoneAt("base", base), BoneAt("top", top)};
  BonOutPair pair;
  pair.boneB = 1;
  pair.vertices = {0};
  bon.pairs = {pair};
  struct Case {
    const char* what;
    float roll;         // roll offset of the pair
    // Along the segment the vertex follows the distance of the bones: with the top at 20, halfway
    // is z = 10. Across it the scale counts against the bind length of 10: a scale of 20 takes x
    // from 1 to 2.
    float topZ, scale;  // where the top bone goes, the pair's scale
    float shift;        // both bones moved along y
    float expected[3];
    bool up = false;  // angles A, B of the pair instead of the untwisted ones
    // Angles 0, 0 point the up direction along +x and bring the vertex to y = -1; an angleA of pi
    // points it along -x and brings it to y = 1.
    float angleA = 0, angleB = 0;
  };
  const Case cases[] = {
      {"stretched along the segment", 0, 20, 10, 0, {1, 0, 10}},
      {"widened across it", 0, 10, 20, 0, {2, 0, 5}},
      {"moved with both bones", 0, 10, 10, 3, {1, 3, 5}},
      {"rolled a quarter turn", 1.5707963f, 10, 10, 0, {0, 1, 5}},
      // Up direction +x: the frame's y axis turns onto it, taking x onto -y.
      {"turned by the up direction", 0, 10, 10, 0, {0, -1, 5}, true, 0, 0},
      {"turned the other way", 0, 10, 10, 0, {0, 1, 5}, true, 3.1415927f, 0},
  };
  for (const Case& c : cases) {
    FreeBoneAnim(anim);
    FreeBoneSet(bones);
    // The round before has posed this vertex, so it is put back before the bone set is loaded and
    // bound to the model again.
    Vertex(0)[0] = 1, Vertex(0)[1] = 0, Vertex(0)[2] = 5;
    // The roll belongs to the Bon file, not to the animation, so the bone set has to be written
    // and loaded for each case.
    bon.pairs[0].rollOffset = c.roll;
    WriteFile("arm.bon", BuildBon(bon));
    ASSERT_EQ(LoadBoneSet(bones, set, "arm.bon"), 1);
    BindBoneSet(bones);
    AnmOutFile file = Rest(bon);
    file.boneTracks[0].keys[0].y = c.shift;
    file.boneTracks[1].keys[0] = AnmOutBoneKey{0, 0, c.shift, c.topZ};
    file.pairTracks[0].scale = c.scale;
    if (c.up) file.pairTracks[0].keys[0] = AnmOutPairKey{0, c.angleA, c.angleB};
    anim = LoadAnm(file);
    ASSERT_NE(anim, nullptr);
    BindBoneAnim(bones, *anim);
    // Every track has a single key, so any time gives the same pose.
    EvalBoneAnim(bones, *anim, 1);
    PoseBoneSet(bones);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(Vertex(0)[j], c.expected[j], 1e-3f) << c.what << " axis " << j;
    EXPECT_EQ(Vertex(1)[2], 9.0f) << "a vertex in no list never moves";
  }
}

TEST_F(BonesTest, DegeneratePosesLeaveTheirVerticesWhereTheyWere) {
  struct Case {
    const char* what;
    void (*spoil)(AnmOutFile& file);
  };
  const Case cases[] = {
      {"bones of a pair at one point",
       [](AnmOutFile& f) {
         // Puts the elbow on the shoulder, which leaves the pair no length and no direction to
         // build a frame from.
         f.boneTracks[1].keys[0] = AnmOutBoneKey{0, 0, 0, 0};
       }},
      // Up direction (0, 0, 1) with the elbow moved onto the z axis: parallel to the pair.
      {"up direction along the pair",
       [](AnmOutFile& f) {
         f.boneTracks[1].keys[0] = AnmOutBoneKey{0, 0, 0, 12};
         // An angleA of a quarter turn raises the up direction to +z, the direction the pair now
         // has, so no sideways axis can be derived from the two.
         f.pairTracks[0].keys[0] = AnmOutPairKey{0, 1.5707964f, 0};
       }},
  };
  for (const Case& c : cases) {
    FreeBoneAnim(anim);
    FreeBoneSet(bones);
    // The forearm is not degenerate and may have moved vertices 2 and 3, so each round starts from
    // a freshly loaded model.
    FreeSet(&set);
    LoadArm();
    AnmOutFile file = Rest(Arm());
    c.spoil(file);
    anim = LoadAnm(file);
    ASSERT_NE(anim, nullptr);
    // Six floats: only vertices 0 and 1, which the degenerate upper arm carries. They are compared
    // exactly because they must not be written at all.
    const std::vector<float> before(Vertex(0), Vertex(0) + 6);
    EvalBoneAnim(bones, *anim, 0);
    PoseBoneSet(bones);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Vertex(0)[i], before[static_cast<size_t>(i)]) << c.what << " " << i;
  }
}

TEST_F(BonesTest, AnUnboundBoneSetIsNotPosed) {
  LoadArm();
  AnmOutFile file = Rest(Arm());
  file.boneTracks[0].keys[0].x = 50;
  anim = LoadAnm(file);
  ASSERT_NE(anim, nullptr);
  const std::vector<float> before(Vertex(0), Vertex(0) + 15);
  // A null set marks the bones as unbound. Evaluation then does nothing either: the shoulder stays
  // at 0 although its key says 50.
  bones.set = nullptr;
  EvalBoneAnim(bones, *anim, 0);
  PoseBoneSet(bones);
  EXPECT_EQ(bones.bones[0].position[0], 0.0f);
  EXPECT_EQ(std::vector<float>(Vertex(0), Vertex(0) + 15), before);
}

}  // namespace
