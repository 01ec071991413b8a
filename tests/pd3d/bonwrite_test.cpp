// bonwrite: descriptions read back by the engine's readers, vertices carried
// by the nearest segment, untwisted defaults, mistakes named by file and line.

#include <cstdlib>
#include <fstream>

#include "bone_description.h"
#include "bone_fixture.h"
#include "pd3d_fixture.h"

namespace {

using namespace bone_fixture;

constexpr const char* ARM =
    "model arm.p3d\n"
    "bone Shoulder 0 0 0\n"
    "bone Elbow:L 3 4 12   # the elbow\n"
    "bone Hand 3 -2 20\n"
    "pair Shoulder Elbow:L auto\n"
    "pair Elbow:L Hand roll 0.25 4 auto\n";

class BonWriteTest : public BoneSetFixture {
 protected:
  void SetUp() override {
    BoneSetFixture::SetUp();
    // Must exist before a description is read, since its model line opens this file to learn the
    // vertices.
    WriteFile("arm.p3d", BuildP3d(FileOf({ArmModel()})));
  }

  static std::string Describe(const std::string& text, BoneDescription* out) {
    // The temporary stream closes at the end of this statement, so the text is fully on disk
    // before the reader opens it.
    std::ofstream("arm.txt") << text;
    std::string error;
    // An empty string means success, which lets a test compare the result with "" and see the
    // error text on failure.
    return ReadBoneDescription("arm.txt", out, &error) ? std::string() : error;
  }

  // Writes the description's files and loads them as the engine does.
  void LoadBoth(const BoneDescription& d) {
    WriteFile("arm.bon", BuildBon(d.bon));
    WriteFile("arm.anm", BuildAnm(d.anm));
    // Each step needs the one before: the bone set is checked against the object set, and the
    // animation against the bones.
    ASSERT_EQ(ReadP3dFile(&set, "arm.p3d"), 1);
    ASSERT_EQ(LoadBoneSet(bones, set, "arm.bon"), 1);
    BindBoneSet(bones);
    // Stored in the fixture's member, so TearDown frees it even when a later check fails.
    anim = LoadBoneAnim(bones, "arm.anm");
    ASSERT_NE(anim, nullptr);
    BindBoneAnim(bones, *anim);
  }
};

TEST_F(BonWriteTest, VerticesGoToTheNearestAutoSegmentAndTheDefaultsLeaveTheArmAtRest) {
  BoneDescription d;
  ASSERT_EQ(Describe(std::string(ARM) + "times 0 10\n", &d), "");
  ASSERT_EQ(d.bon.pairs.size(), 2u);
  EXPECT_EQ(d.bon.pairs[0].vertices, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(d.bon.pairs[1].vertices, (std::vector<int32_t>{4, 2, 3}));  // 4 listed, 2 and 3 nearest
  EXPECT_EQ(d.bon.pairs[1].rollOffset, 0.25f);
  d.bon.pairs[1].rollOffset = 0;  // a roll turns the forearm; without it the rest pose is the bind pose
  LoadBoth(d);
  const std::vector<float> before(MeshAt(set, 0).vertices, MeshAt(set, 0).vertices + 15);
  for (float t : {0.0f, 4.0f, 10.0f}) {
    // Evaluating only sets the bones and pairs for time t; the vertices move in PoseBoneSet.
    EvalBoneAnim(bones, *anim, t);
    PoseBoneSet(bones);
    for (int i = 0; i < 15; ++i) EXPECT_NEAR(MeshAt(set, 0).vertices[i], before[i], 2e-3f) << t << " " << i;
  }
}

TEST_F(BonWriteTest, KeysAnglesAndScalesReachTheAnimation) {
  BoneDescription d;
  // The angle line names the pair as Hand, Elbow:L although ARM declares it the other way round;
  // either order finds the same pair.
  ASSERT_EQ(Describe(std::string(ARM) + "times 0 20\n"
                                        "key Hand 0 3 -2 20\n"
                                        "key Hand 20 5 -2 20\n"
                                        "angle Hand Elbow:L 10 0.5 0.25\n"
                                        "scale Elbow:L Hand 6\n",
                     &d),
            "");
  LoadBoth(d);
  EXPECT_EQ(anim->duration, 20.0f);
  // Elbow to hand is (0, -6, 8), a length of 10, so a 6 here can only come from the scale line.
  EXPECT_EQ(bones.pairs[1].scale, 6.0f);
  // Without a scale line the bind length is used: (3, 4, 12) gives 13.
  EXPECT_FLOAT_EQ(bones.pairs[0].scale, Length(SHOULDER, ELBOW));
  EvalBoneAnim(bones, *anim, 20);
  EXPECT_FLOAT_EQ(bones.bones[2].position[0], 5.0f);
  EXPECT_FLOAT_EQ(bones.bones[1].position[2], 12.0f);  // no keys: the bind position
  // Time 3 lies before the track's only key at 10, whose value holds there too.
  EvalBoneAnim(bones, *anim, 3);
  EXPECT_FLOAT_EQ(bones.pairs[1].angleA, 0.5f);
  EXPECT_FLOAT_EQ(bones.pairs[1].angleB, 0.25f);
}

TEST_F(BonWriteTest, MistakesNameTheFileAndLine) {
  struct Case {
    std::string text, error;
  };
  // The key time limits are themselves excluded: with times 0 10, both -1 and 11 are refused. The
  // long path has 1 + 60 + 8 = 69 characters, over the limit of 55. The last case has no line
  // number because a missing times line shows only once the whole text is read.
  const Case cases[] = {
      {"bone a 0 0\n", "arm.txt:1: expected X Y Z"},
      {"bone Arm 0 0 0\nbone arm 1 0 0\n",
       "arm.txt:2: bone names 'Arm' and 'arm' are one to the animation (letters without regard to case, up "
       "to "
       "the first ':')"},
      {"bone arm:l 0 0 0\nbone ARM:r 1 0 0\n",
       "arm.txt:2: bone names 'arm:l' and 'ARM:r' are one to the animation (letters without regard to case, "
       "up "
       "to the first ':')"},
      {"bone a 0 0 0\npair a b\n", "arm.txt:2: unknown bone 'b'"},
      {"bone a 0 0 0\nbone b 0 0 0\npair a b\n", "arm.txt:3: the bones of a pair lie at one point"},
      {"bone a 0 0 0\nbone b 0 0 1\npair a b\npair b a\n", "arm.txt:4: a second pair of 'b' and 'a'"},
      {"bone a 0 0 0\nbone b 0 0 1\npair a b 0\n",
       "arm.txt:3: carried vertices need a model line before them"},
      {std::string(ARM) + "pair Shoulder Hand 5\n",
       "arm.txt:7: vertex 5 out of range (the model has 5 vertices)"},
      {std::string(ARM) + "key Hand 0 0 0 0\n", "arm.txt:7: keys need a times line before them"},
      {std::string(ARM) + "times 0 10\nkey Hand -1 0 0 0\n",
       "arm.txt:8: key time outside start - 1 to end + 1"},
      {std::string(ARM) + "times 0 10\nkey Hand 11 0 0 0\n",
       "arm.txt:8: key time outside start - 1 to end + 1"},
      {std::string(ARM) + "times 0 10\nangle Hand Elbow:L 3 0 0\nangle Hand Elbow:L 3 1 0\n",
       "arm.txt:9: key time not after the track's previous key"},
      {std::string(ARM) + "times 0 10\nangle Hand Shoulder 3 0 0\n",
       "arm.txt:8: no pair of 'Hand' and 'Shoulder'"},
      {std::string(ARM) + "times 5 1\n", "arm.txt:7: the end time lies before the start time"},
      {"model none.p3d\n", "arm.txt:1: 'none.p3d' is no P3D file the engine can read (file not found!)"},
      {"model /" + std::string(60, 'd') + "/arm.p3d\n",
       "arm.txt:1: '/" + std::string(60, 'd') +
           "/arm.p3d' is no P3D file the engine can read (file name longer than 55 characters!)"},
      {"rope a b\n", "arm.txt:1: unknown statement 'rope'"},
      {std::string(ARM) + "scale Hand Elbow:L 2\n", "arm.txt: keys or scales without a times line"},
  };
  for (const Case& c : cases) {
    BoneDescription d;
    // Captured for each case, so that anything printed besides the returned error fails the test.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Describe(c.text, &d), c.error) << c.text;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the reader is quiet: " << c.text;
  }
}

TEST_F(BonWriteTest, CommandLine) {
  const auto run = [](const std::string& arguments) { return RunTool("bonwrite", arguments); };
  EXPECT_EQ(run("--help").first, 0);
  EXPECT_EQ(run("--bogus a b"),
            std::make_pair(1, std::string("bonwrite: unknown option '--bogus' (see --help)\n")));
  std::ofstream("arm.txt") << ARM;
  P3dOutObject untextured = ArmModel();
  untextured.faces[0].texture = "absent";  // the model's textures are none of bonwrite's business
  WriteFile("arm.p3d", BuildP3d(FileOf({untextured})));
  // Five carried vertices are the two that each auto pair took plus vertex 4, which ARM lists by
  // hand and the auto counts leave out.
  EXPECT_EQ(
      run("arm.txt out.bon"),
      std::make_pair(0, std::string("bonwrite: wrote out.bon: 3 bones, 2 pairs carrying 5 vertices; auto: "
                                    "Shoulder-Elbow:L took 2, Elbow:L-Hand took 2\n")));
  // 24 fixed bytes, 52 for each bone, 16 for each pair and 4 for each carried vertex: 24 + 156 +
  // 32 + 20 = 232.
  EXPECT_EQ(std::filesystem::file_size("out.bon"), 24u + 3 * 52 + 2 * 16 + 5 * 4);
  EXPECT_EQ(
      run("arm.txt out.bon out.anm"),
      std::make_pair(1, std::string("bonwrite: OUTPUT.anm given but the description has no times line\n")));
  std::ofstream("arm.txt", std::ios::app) << "times 0 10\n";
  // The opposite mismatch also fails: a description with times needs an animation output.
  EXPECT_EQ(run("arm.txt out.bon").first, 1);
  EXPECT_EQ(
      run("arm.txt out.bon out.anm"),
      std::make_pair(0, std::string("bonwrite: wrote out.bon: 3 bones, 2 pairs carrying 5 vertices; auto: "
                                    "Shoulder-Elbow:L took 2, Elbow:L-Hand took 2; out.anm: 3 bone tracks, 2 "
                                    "pair tracks, 5 keys\n")));
  // No keys were described, so each track holds one default key, 16 bytes for a bone and 12 for a
  // pair: 36 + 180 + 56 = 272.
  EXPECT_EQ(std::filesystem::file_size("out.anm"), 36u + 3 * (40 + 4 + 16) + 2 * (16 + 12));
}

}  // namespace
