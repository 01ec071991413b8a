// Camera paths: reading PKF files of both versions, the refusals, and the
// camera computed from a path.

#include <cmath>

#include "lib/pkf_writer.h"
#include "pd3d/matrix.h"
#include "pd3d/pkf.h"
#include "pd3d_fixture.h"

namespace {

// One key of a track. duration is the gap since the key before, not an absolute time, so gaps of
// 0, 4 and 6 put three keys at 0, 4 and 10.
struct Key {
  float x, y, z, duration, roll;
};

// Turns keys written row by row into the writer's one list per axis, keeping all lists the same
// length. The roll checked in these tests is the one given to the target track; position tracks
// leave it at 0.
PkfOutTrack TrackOf(std::initializer_list<Key> keys) {
  PkfOutTrack track;
  for (const Key& k : keys) {
    track.values[0].push_back(k.x);
    track.values[1].push_back(k.y);
    track.values[2].push_back(k.z);
    track.durations.push_back(k.duration);
    track.roll.push_back(k.roll);
  }
  return track;
}

// Copies exactly four characters with no terminator, so magic must hold at least four.
PkfOutFile PathOf(PkfOutTrack position, PkfOutTrack target, const char* magic = "PDK2") {
  PkfOutFile file;
  std::memcpy(file.magic, magic, 4);
  file.position = std::move(position);
  file.target = std::move(target);
  return file;
}

class PkfTest : public Pd3dFixture {
 protected:
  PkfAnim path{};

  // The base runs first because it resets the engine state and writes the engine files into the
  // scratch folder; an engine started earlier would lose its state to that reset.
  void SetUp() override {
    Pd3dFixture::SetUp();
    StartEngine();
  }
  void TearDown() override {
    Pd3dShutdown();
    Pd3dFixture::TearDown();
  }

  // Writes the file before the capture starts, so that printed holds just what ReadPkfFile says.
  // gtest allows one stdout capture at a time, so a caller must not have one open.
  int Read(const PkfOutFile& file, std::string* printed = nullptr) {
    WriteFile("path.pkf", BuildPkf(file));
    testing::internal::CaptureStdout();
    const int result = ReadPkfFile(&path, "path.pkf");
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed) *printed = out;
    return result;
  }

  // The six values are laid out as BuildViewMatrix takes them: the negated position, two turn
  // angles, then the roll. a and b preset the angles, which lets a test tell an angle that was
  // written from one left alone.
  std::vector<float> Camera(float t, float a = 0.0f, float b = 0.0f) const {
    std::vector<float> camera = {0, 0, 0, a, b, 0};
    EvalPkfCamera(path, t, camera.data());
    return camera;
  }
};

TEST_F(PkfTest, ReadsBothVersionsAndTheTimes) {
  const PkfOutTrack position = TrackOf({{0, 0, 0, 0, 0}, {10, 0, 0, 4, 0}, {10, 5, 0, 6, 0}});
  const PkfOutTrack target = TrackOf({{0, 0, 50, 0, 0.5f}, {0, 0, 60, 20, -0.5f}});
  ASSERT_EQ(Read(PathOf(position, target, "PDK2")), 1);
  EXPECT_EQ(path.positionCount, 3);
  EXPECT_EQ(path.targetCount, 2);
  EXPECT_EQ(path.positionTimes[2], 10.0f);
  EXPECT_EQ(path.targetTimes[1], 20.0f);
  EXPECT_EQ(path.duration, 20.0f);  // the longer of the two tracks
  EXPECT_EQ(path.roll[1], -0.5f);
  // Arrays are indexed by axis, then key: this is y of the third key.
  EXPECT_EQ(path.position[1][2], 5.0f);

  // Reads into the same path, which still holds rolls of 0.5 and -0.5 from the first read, so the
  // zeros below show that they are overwritten.
  ASSERT_EQ(Read(PathOf(position, target, "PDKF")), 1);
  EXPECT_EQ(path.roll[0], 0.0f);
  EXPECT_EQ(path.roll[1], 0.0f);
  EXPECT_EQ(path.target[2][1], 60.0f);  // the durations follow C directly
  EXPECT_EQ(path.targetTimes[1], 20.0f);
}

TEST_F(PkfTest, PdkfAndPdk2WithoutRollGiveTheSameCamera) {
  const PkfOutTrack position =
      TrackOf({{0, 0, 0, 0, 0}, {30, 10, 5, 7, 0}, {-20, 4, 40, 9, 0}, {0, 0, 0, 3, 0}});
  const PkfOutTrack target = TrackOf({{5, 5, 100, 0, 0}, {-50, 0, 20, 12, 0}, {0, 30, 0, 8, 0}});
  ASSERT_EQ(Read(PathOf(position, target, "PDKF")), 1);
  std::vector<std::vector<float>> first;
  // Samples before the start, between keys and past both ends (19 for the position, 20 for the
  // target). Steps of 0.75 are exact in binary, so both loops visit the same times and exact
  // comparison is fair.
  for (float t = -1.0f; t < 25.0f; t += 0.75f) first.push_back(Camera(t));
  ASSERT_EQ(Read(PathOf(position, target, "PDK2")), 1);
  size_t i = 0;
  for (float t = -1.0f; t < 25.0f; t += 0.75f) EXPECT_EQ(Camera(t), first[i++]) << t;
}

TEST_F(PkfTest, TheCameraSitsAtThePositionAndFacesTheTarget) {
  struct Case {
    float p[3], q[3];
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 50}},       // straight ahead
      {{0, 0, 0}, {0, 0, -50}},      // behind
      {{10, 0, 0}, {60, 0, 0}},      // to the right
      {{10, 0, 0}, {-60, 0, 0}},     // to the left
      {{1, 2, 3}, {40, -30, 20}},    // below, right, ahead
      {{-5, 8, 2}, {-30, 40, -70}},  // above, left, behind
      {{0, 0, 0}, {0, 30, 0}},       // straight up
  };
  for (const Case& c : cases) {
    const PkfOutTrack position = TrackOf({{c.p[0], c.p[1], c.p[2], 0, 0}});
    const PkfOutTrack target = TrackOf({{c.q[0], c.q[1], c.q[2], 0, 0}});
    ASSERT_EQ(Read(PathOf(position, target)), 1);
    const std::vector<float> camera = Camera(0.0f);
    // With the target straight up, the x and z differences are both zero, a case where computing
    // the turn could yield NaN.
    for (float v : camera) ASSERT_FALSE(std::isnan(v));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(camera[static_cast<size_t>(k)], -c.p[k]);
    // The view matrix moves by the negated position and then turns, so a correct camera brings the
    // target onto the +z axis at its distance. For position (10, 0, 0) and target (60, 0, 0), the
    // move gives (50, 0, 0) and the turn (0, 0, 50), within 0.05.
    BuildViewMatrix(camera[0], camera[1], camera[2], camera[3], camera[4], camera[5]);
    float seen[3];
    TransformPoint(seen, c.q);
    const float distance =
        std::sqrt((c.q[0] - c.p[0]) * (c.q[0] - c.p[0]) + (c.q[1] - c.p[1]) * (c.q[1] - c.p[1]) +
                  (c.q[2] - c.p[2]) * (c.q[2] - c.p[2]));
    EXPECT_NEAR(seen[0], 0.0f, 1e-3f * distance) << c.q[0] << " " << c.q[1] << " " << c.q[2];
    EXPECT_NEAR(seen[1], 0.0f, 1e-3f * distance) << c.q[0] << " " << c.q[1] << " " << c.q[2];
    EXPECT_NEAR(seen[2], distance, 1e-3f * distance) << c.q[0] << " " << c.q[1] << " " << c.q[2];
  }
}

TEST_F(PkfTest, ATargetStraightAheadGivesNoTurn) {
  ASSERT_EQ(Read(PathOf(TrackOf({{3, 4, 5, 0, 0}}), TrackOf({{3, 4, 90, 0, 0}}))), 1);
  // The preset angles are nonzero, so the zeros expected below must have been written by the
  // evaluation.
  const std::vector<float> camera = Camera(12.0f, 0.7f, 0.9f);
  EXPECT_EQ(camera[3], 0.0f);
  EXPECT_EQ(camera[4], 0.0f);
}

TEST_F(PkfTest, ATargetOnThePositionLeavesTheTurnAsItWas) {
  ASSERT_EQ(Read(PathOf(TrackOf({{3, 4, 5, 0, 0}}), TrackOf({{3, 4, 5, 0, 0.25f}}))), 1);
  const std::vector<float> camera = Camera(0.0f, 0.7f, 0.9f);
  // There is no direction to face, so the preset angles stay, while position and roll are still
  // written.
  EXPECT_EQ(camera, (std::vector<float>{-3, -4, -5, 0.7f, 0.9f, 0.25f}));
}

TEST_F(PkfTest, TheCameraMovesLinearlyBetweenTwoKeysAndHoldsAtTheEnd) {
  ASSERT_EQ(Read(PathOf(TrackOf({{0, 0, 0, 0, 0}, {20, -10, 40, 10, 0}}),
                        TrackOf({{0, 0, 100, 0, 0.0f}, {0, 0, 100, 30, 0.6f}}))),
            1);
  // Half of the 10 units have passed, so the position is (10, -5, 20) and the camera holds its
  // negation.
  EXPECT_EQ(Camera(5.0f)[0], -10.0f);
  EXPECT_EQ(Camera(5.0f)[1], 5.0f);
  EXPECT_EQ(Camera(5.0f)[2], -20.0f);
  EXPECT_FLOAT_EQ(Camera(15.0f)[5], 0.3f);  // the roll runs on its own track's times
  // The position track ended at 10 and the target track at 30; each holds its last key from then
  // on.
  const std::vector<float> end = Camera(30.0f);
  EXPECT_EQ(Camera(1000.0f), end);
  EXPECT_EQ(end[0], -20.0f);
  EXPECT_FLOAT_EQ(end[5], 0.6f);
}

TEST_F(PkfTest, OneKeyGivesTheSameCameraAtEveryTime) {
  ASSERT_EQ(Read(PathOf(TrackOf({{7, 8, 9, 0, 0}}), TrackOf({{-20, 30, 5, 0, 0.1f}}))), 1);
  const std::vector<float> camera = Camera(0.0f);
  // Covers a time before the first key as well as times after it.
  for (float t : {-3.0f, 0.5f, 77.0f}) EXPECT_EQ(Camera(t), camera) << t;
}

TEST_F(PkfTest, AHundredKeysAndTwoKeysAtOneTimeLoad) {
  PkfOutTrack many;
  for (int i = 0; i < 100; ++i) {
    for (int c = 0; c < 3; ++c) many.values[c].push_back(static_cast<float>(i * c));
    // The first key's gap does not count, which is why 100 gaps of 1 give a duration of 99 below.
    many.durations.push_back(1.0f);
  }
  // Both target keys lie at time 0, which is accepted for a track of two keys, though a zero gap
  // in a track of three is refused. Dividing by that gap would give NaN, hence the check on the
  // turn.
  ASSERT_EQ(Read(PathOf(many, TrackOf({{0, 0, 1, 0, 0}, {0, 0, 2, 0, 0}}))), 1);
  EXPECT_EQ(path.duration, 99.0f);
  EXPECT_FALSE(std::isnan(Camera(0.0f)[3]));
}

TEST_F(PkfTest, BadFilesAreRefusedWithTheirReason) {
  const PkfOutTrack one = TrackOf({{0, 0, 0, 0, 0}});
  const PkfOutTrack three = TrackOf({{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {2, 0, 0, 1, 0}});
  PkfOutTrack none = one, tooMany = one, negative = one;
  // The override changes the count stored in the file while the track keeps its single key. 101 is
  // the first count above the accepted 100.
  none.countOverride = 0;
  tooMany.countOverride = 101;
  negative.countOverride = -4;
  PkfOutTrack zeroInterval = three, negativeInterval = three;
  zeroInterval.durations[2] = 0.0f;
  negativeInterval.durations[1] = -1.0f;
  struct Case {
    PkfOutFile file;
    const char* printed;
  };
  const Case cases[] = {
      {PathOf(one, one, "PDK3"), "bad type! [PDK3]\n"},
      {PathOf(none, one), "- position key count 0 out of range!\n"},
      {PathOf(tooMany, one), "- position key count 101 out of range!\n"},
      {PathOf(one, negative), "- target key count -4 out of range!\n"},
      {PathOf(zeroInterval, one), "- position duration not positive!\n"},
      {PathOf(one, negativeInterval, "PDKF"), "- target duration not positive!\n"},
  };
  for (const Case& c : cases) {
    std::string printed;
    EXPECT_EQ(Read(c.file, &printed), 0) << c.printed;
    // Comparing the whole output also shows that a refusal prints one reason and nothing after it.
    EXPECT_EQ(printed, c.printed);
  }
}

TEST_F(PkfTest, ShortFilesAreRefusedAndMissingOnesSilently) {
  std::vector<unsigned char> bytes =
      BuildPkf(PathOf(TrackOf({{0, 0, 0, 0, 0}, {1, 1, 1, 5, 0}}), TrackOf({{0, 0, 9, 0, 0.5f}})));
  // The cuts fall before the magic, inside it, two bytes after it, further into the data and one
  // byte before the end.
  for (size_t keep : {size_t{0}, size_t{2}, size_t{6}, size_t{20}, bytes.size() - 1}) {
    WriteFile("short.pkf",
              std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(keep)));
    testing::internal::CaptureStdout();
    EXPECT_EQ(ReadPkfFile(&path, "short.pkf"), 0) << keep;
    const std::string printed = testing::internal::GetCapturedStdout();
    // A cut inside the four magic bytes is reported as a bad type showing the bytes that were
    // there: two bytes give "bad type! [PD]", none give empty brackets.
    EXPECT_EQ(printed, keep < 4
                           ? "bad type! [" +
                                 std::string(bytes.begin(), bytes.begin() + static_cast<long>(keep)) + "]\n"
                           : "- unexpected end of file!\n");
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(ReadPkfFile(&path, "none.pkf"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
