// The mixer, driven on the offline device and measured in the WAV it writes.

#include "platform/soundkit.h"
#include "platform/soundkit_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Frames in one second of the mix. Tests mix RATE frames to get a second of sound, and a sample
// played at this rate gives one output frame per source frame. The header test expects 44100, and
// literals elsewhere, such as blocks of 4410 frames or a tick at frame 662, are worked out from
// that value.
constexpr int RATE = SOUNDKIT_MIX_RATE;

// The header fields as stored in the file, and the interleaved frames split by side. A file too
// short to hold a header leaves the numbers at zero and both sides empty.
struct Wav {
  uint32_t riffSize = 0, fmtSize = 0, rate = 0, byteRate = 0, dataSize = 0;
  uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
  std::vector<int16_t> left, right;
};

// Built byte by byte, so the result depends neither on the host's byte order nor on alignment; 44
// AC 00 00 gives 0xAC44, which is 44100. Each byte is widened before its shift, so a top byte of
// 0x80 or more does not land in the sign bit of an int. The caller must make sure that at + 3 is
// inside the vector.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// A file that cannot be opened gives an empty vector, the same as an empty file, so callers have
// to check sizes to notice it.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    // An int and not a char, so that a data byte of 0xFF stays distinct from EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
    std::fclose(f);
  }
  return bytes;
}

// Reads from the fixed offsets of a 44-byte header: the format fields from byte 16 on, the data
// size at 40, the frames from 44. It neither looks for chunks nor checks their tags; the header
// test compares the tags itself.
Wav ParseWav(const std::vector<uint8_t>& b) {
  Wav w;
  if (b.size() < 44) return w;
  w.riffSize = Le32(b, 4);
  w.fmtSize = Le32(b, 16);
  w.format = Le16(b, 20);
  w.channels = Le16(b, 22);
  w.rate = Le32(b, 24);
  w.byteRate = Le32(b, 28);
  w.blockAlign = Le16(b, 32);
  w.bits = Le16(b, 34);
  w.dataSize = Le32(b, 40);
  // Four bytes a frame, left before right; an incomplete last frame is dropped. The loop goes by
  // the bytes present and not by dataSize, so the header's claim can be compared with what the
  // file holds.
  for (size_t at = 44; at + 3 < b.size(); at += 4) {
    w.left.push_back(int16_t(Le16(b, at)));
    w.right.push_back(int16_t(Le16(b, at + 2)));
  }
  return w;
}

// One cycle of a sine in `frames` frames, as 16-bit little-endian or 8-bit
// unsigned values; stereo samples carry the sine left and silence right.
std::vector<uint8_t> SineSample(int32_t type, int frames, double amplitude = 0.9) {
  bool sixteen = type == SAMPLE_16BIT_MONO || type == SAMPLE_16BIT_STEREO;
  int channels = (type == SAMPLE_8BIT_STEREO || type == SAMPLE_16BIT_STEREO) ? 2 : 1;
  std::vector<uint8_t> data;
  for (int i = 0; i < frames; ++i) {
    // Frame number `frames` would equal frame 0 and is left out, so a loop over the whole sample
    // joins without a seam. With 64 frames the peak is at i = 16, where amplitude 0.9 gives 29490
    // in 16 bits.
    double v = amplitude * std::sin(2 * M_PI * i / frames);
    for (int c = 0; c < channels; ++c) {
      double value = c == 0 ? v : 0.0;
      if (sixteen) {
        int16_t s = int16_t(std::lround(value * 32767));
        data.push_back(uint8_t(s & 0xFF));
        data.push_back(uint8_t(uint16_t(s) >> 8));
      } else {
        // Unsigned 8-bit samples have their silence at 128; amplitude 0.9 swings between 14 and
        // 242.
        data.push_back(uint8_t(128 + std::lround(value * 127)));
      }
    }
  }
  return data;
}

// A level that does not move: any change in the mixed output then comes from gains, ramps or a
// voice starting and ending, which is what the step tests measure.
std::vector<uint8_t> Constant16(int frames, int16_t value) {
  std::vector<uint8_t> data;
  for (int i = 0; i < frames; ++i) {
    data.push_back(uint8_t(value & 0xFF));
    data.push_back(uint8_t(uint16_t(value) >> 8));
  }
  return data;
}

// A sine rises through zero once a cycle, so the count divided by the seconds is its frequency.
// The frame before must be below zero, so silence counts nothing. The range is half open and must
// lie inside v.
int RisingZeroCrossings(const std::vector<int16_t>& v, size_t from, size_t to) {
  int count = 0;
  for (size_t i = from + 1; i < to; ++i)
    if (v[i - 1] < 0 && v[i] >= 0) ++count;
  return count;
}

// Root mean square over the half-open range, summed in double because the squares of a second of
// loud frames do not fit an int. An empty range would divide by zero.
double Rms(const std::vector<int16_t>& v, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(v[i]) * v[i];
  return std::sqrt(sum / double(to - from));
}

// The largest jump between neighbouring frames, which is how a click shows up. The difference is
// taken as int, so even a jump from -32768 to 32767 does not wrap; fewer than two frames give 0.
int MaxStep(const std::vector<int16_t>& v) {
  int step = 0;
  for (size_t i = 1; i < v.size(); ++i) step = std::max(step, std::abs(v[i] - v[i - 1]));
  return step;
}

// Gives each test a freshly reset kit that captures into a WAV file, with its channels open. The
// usual course is Add, Play, SoundKitOfflineMix, then Finish to read back what was mixed.
class SoundKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SoundKitReset();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name in the file name keeps tests that run side by side in separate processes
    // from writing over each other.
    path_ = ::testing::TempDir() + "soundkit_" + info->name() + ".wav";
    // The file has to be named before SoundKitInit, which refuses the offline device without it;
    // channels in turn can only be opened once the device is.
    ASSERT_EQ(SoundKitOfflineOpen(path_.c_str()), 0);
    SoundKitSetDefaults();
    ASSERT_EQ(SoundKitInit(), 0);
    ASSERT_EQ(SoundKitCurrentDevice(), SOUND_DEVICE_OFFLINE);
    ASSERT_EQ(SoundKitOpenChannels(SOUNDKIT_CHANNELS), 0);
  }
  void TearDown() override {
    SoundKitReset();
    std::remove(path_.c_str());
  }

  // A negative loopEnd stands for the sample's full length. The check is an EXPECT because an
  // ASSERT returns without a value, which a function with a result cannot do; if the upload fails
  // the caller may get handle 0, which SoundKitSetSample refuses.
  SampleHandle Add(const std::vector<uint8_t>& data, int32_t type, int32_t frames, bool loop,
                   int32_t loopStart = 0, int32_t loopEnd = -1) {
    SampleHandle h = 0;
    EXPECT_EQ(SoundKitAddSample(data.data(), type, frames, loop ? SAMPLE_LOOP : SAMPLE_NO_LOOP, loopStart,
                                loopEnd < 0 ? frames : loopEnd, &h),
              0);
    return h;
  }

  // The sample goes first, since SoundKitPlaySound refuses a channel that has none. A failed
  // ASSERT in here leaves only this helper, and the calling test runs on.
  void Play(int channel, SampleHandle h, int32_t rate, int32_t volume = 63, int32_t pan = 0) {
    ASSERT_EQ(SoundKitSetSample(channel, h), 0);
    ASSERT_EQ(SoundKitSetVolume(channel, volume), 0);
    ASSERT_EQ(SoundKitSetPanning(channel, pan), 0);
    ASSERT_EQ(SoundKitPlaySound(channel, rate), 0);
  }

  // Closes the device (which finishes the WAV) and reads what was mixed.
  Wav Finish() {
    // Closing also releases the samples and channels, so a test that wants to mix again after this
    // has to reset, open and upload from the start.
    EXPECT_EQ(SoundKitClose(), 0);
    return ParseWav(ReadBytes(path_));
  }

  std::string path_;
};

TEST_F(SoundKitTest, WavHeaderDescribesWhatWasMixed) {
  // Two calls, so that the sizes in the header have to cover all blocks and not just the last:
  // 1234 frames are 4936 bytes of data in a file of 4980.
  ASSERT_EQ(SoundKitOfflineMix(1000), 0);
  ASSERT_EQ(SoundKitOfflineMix(234), 0);
  EXPECT_EQ(SoundKitFramesMixed(), 1234);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(SoundKitClose(), 0);
  bytes = ReadBytes(path_);
  ASSERT_EQ(bytes.size(), 44u + 1234u * 4u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
  Wav w = ParseWav(bytes);
  // The RIFF size leaves out the first 8 bytes of the file: 4980 - 8 = 4972.
  EXPECT_EQ(w.riffSize, 36u + 1234u * 4u);
  EXPECT_EQ(w.fmtSize, 16u);
  EXPECT_EQ(w.format, 1);
  EXPECT_EQ(w.channels, 2);
  EXPECT_EQ(w.rate, 44100u);
  EXPECT_EQ(w.byteRate, 44100u * 4u);
  EXPECT_EQ(w.blockAlign, 4);
  EXPECT_EQ(w.bits, 16);
  EXPECT_EQ(w.dataSize, 1234u * 4u);
  for (int16_t v : w.left) ASSERT_EQ(v, 0);  // nothing played: silence
}

// The expected pitch is the playback rate divided by the 64 frames of a cycle, as in 28160 / 64 =
// 440.
struct RateCase {
  int32_t type;
  int32_t rate;
  int expectedHz;  // one cycle in 64 frames
};

TEST_F(SoundKitTest, SineFrequencyFollowsRateForEverySampleType) {
  const RateCase cases[] = {
      {SAMPLE_16BIT_MONO, 28160, 440},
      {SAMPLE_8BIT_MONO, 14080, 220},
      {SAMPLE_16BIT_STEREO, 56320, 880},
      {SAMPLE_8BIT_STEREO, 7040, 110},
  };
  for (int c = 0; c < 4; ++c) {
    const RateCase& rc = cases[c];
    SampleHandle h = Add(SineSample(rc.type, 64), rc.type, 64, true);
    Play(c, h, rc.rate, 63, 0);
  }
  // Measure each channel alone: mix one second per case.
  std::vector<std::vector<int16_t>> lefts, rights;
  // All four loops keep running throughout; only the volumes decide which one is heard, so second
  // c of the recording belongs to case c.
  for (int c = 0; c < 4; ++c) {
    for (int other = 0; other < 4; ++other) SoundKitSetVolume(other, other == c ? 63 : 0);
    ASSERT_EQ(SoundKitOfflineMix(RATE), 0);
  }
  Wav w = Finish();
  ASSERT_EQ(w.left.size(), size_t(4 * RATE));
  for (int c = 0; c < 4; ++c) {
    size_t from = size_t(c) * RATE + 1000, to = size_t(c + 1) * RATE;  // past the ramps
    double seconds = double(to - from) / RATE;
    SCOPED_TRACE("case " + std::to_string(c));
    // The count can be off by one at the edges of the range. Over 43100 frames that shifts the
    // result by about 1 Hz, which the tolerance of 2 allows for.
    EXPECT_NEAR(RisingZeroCrossings(w.left, from, to) / seconds, cases[c].expectedHz, 2.0);
    EXPECT_GT(Rms(w.left, from, to), 2000.0);
    bool stereo = cases[c].type == SAMPLE_8BIT_STEREO || cases[c].type == SAMPLE_16BIT_STEREO;
    if (stereo)
      EXPECT_LT(Rms(w.right, from, to), 1.0);  // the sample's right channel is silent
    else
      EXPECT_NEAR(Rms(w.right, from, to), Rms(w.left, from, to), 1.0);
  }
}

TEST_F(SoundKitTest, VolumeAndPanningScaleTheSides) {
  struct Case {
    int32_t volume, pan;
    double left, right;  // RMS relative to volume 63, centre
  };
  // The sides follow volume / 63 times (64 - pan) / 64 on the left and (64 + pan) / 64 on the
  // right: pan -32 gives 1.5 and 0.5. Pan 63 is the exception and has to count as fully right,
  // since the 1/64 left over by the formula, about 0.016, would exceed the tolerance of 0.01.
  const Case cases[] = {
      {63, 0, 1.0, 1.0},
      {32, 0, 32.0 / 63, 32.0 / 63},
      {16, 0, 16.0 / 63, 16.0 / 63},
      {0, 0, 0.0, 0.0},
      {63, -64, 2.0, 0.0},
      {63, 63, 0.0, 2.0},
      {63, -32, 1.5, 0.5},
      {63, 32, 0.5, 1.5},
  };
  SampleHandle h = Add(SineSample(SAMPLE_16BIT_MONO, 100, 0.5), SAMPLE_16BIT_MONO, 100, true);
  Play(0, h, 44100);
  // One block per case. The 4210 frames measured in each hold about 42 cycles of the 100-frame
  // sine, so the part of a cycle at the end hardly moves the RMS.
  constexpr int32_t BLOCK = 4410;
  for (const Case& c : cases) {
    SoundKitSetVolume(0, c.volume);
    SoundKitSetPanning(0, c.pan);
    ASSERT_EQ(SoundKitOfflineMix(BLOCK), 0);
  }
  Wav w = Finish();
  // The first case, full volume in the centre, is the yardstick, so the test needs no knowledge of
  // the mixer's absolute gain.
  double reference = Rms(w.left, 200, BLOCK);
  ASSERT_GT(reference, 1000.0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    size_t from = i * BLOCK + 200, to = (i + 1) * BLOCK;  // the ramp is over after 64 frames
    SCOPED_TRACE("volume " + std::to_string(cases[i].volume) + " pan " + std::to_string(cases[i].pan));
    EXPECT_NEAR(Rms(w.left, from, to) / reference, cases[i].left, 0.01);
    EXPECT_NEAR(Rms(w.right, from, to) / reference, cases[i].right, 0.01);
  }
}

TEST_F(SoundKitTest, ForwardLoopRepeatsOnlyTheLoopPart) {
  // 100 frames of a constant, then one sine cycle of 100 frames, looped.
  std::vector<uint8_t> data = Constant16(100, 8000);
  std::vector<uint8_t> sine = SineSample(SAMPLE_16BIT_MONO, 100);
  data.insert(data.end(), sine.begin(), sine.end());
  // The loop end is exclusive: frames 100 to 199 repeat, and an end equal to the length is
  // allowed.
  SampleHandle h = Add(data, SAMPLE_16BIT_MONO, 200, true, 100, 200);
  Play(0, h, RATE);
  ASSERT_EQ(SoundKitOfflineMix(RATE), 0);
  Wav w = Finish();
  // The constant part plays once at the start ...
  for (int i = 70; i < 100; ++i) ASSERT_GT(w.left[i], 1000) << i;
  // ... then the sine repeats at 441 Hz with no constant left in it.
  double mean = 0;
  // The 43100 frames averaged here are 431 whole cycles, so a clean sine comes out at zero. If the
  // constant part were looped too, it would fill half the time at about 1968 and pull the mean to
  // about 984.
  for (int i = 1000; i < RATE; ++i) mean += w.left[i];
  mean /= RATE - 1000;
  EXPECT_NEAR(mean, 0.0, 20.0);
  EXPECT_NEAR(RisingZeroCrossings(w.left, 1000, RATE) * double(RATE) / (RATE - 1000), 441.0, 2.0);
}

TEST_F(SoundKitTest, SampleWithoutLoopEndsAndFadesOut) {
  SampleHandle h = Add(Constant16(1000, 20000), SAMPLE_16BIT_MONO, 1000, false);
  Play(0, h, RATE / 2);  // 2000 frames of output
  ASSERT_EQ(SoundKitOfflineMix(4000), 0);
  Wav w = Finish();
  EXPECT_GT(w.left[1000], 4000);
  // The sample is used up after 2000 frames; the 100 after that are left to the fade.
  for (int i = 2100; i < 4000; ++i) ASSERT_EQ(w.left[i], 0) << i;
  // The constant plays at 20000 * 63 * 64 >> 14 = 4921, so an ending without a fade would show as
  // a step of that size.
  EXPECT_LT(MaxStep(w.left), 400);  // ramp in, fade at the end: no step
}

TEST_F(SoundKitTest, InterpolatesLinearlyBetweenFrames) {
  // Two frames, 0 and 16000, looped, at a quarter of the mixing rate: each
  // source frame spans four output frames, which step evenly between them.
  std::vector<uint8_t> data = Constant16(1, 0);
  std::vector<uint8_t> high = Constant16(1, 16000);
  data.insert(data.end(), high.begin(), high.end());
  // Looping also tests the wrap: the last frame has to blend towards the loop's first one. If it
  // were held instead, the output would drop by the full 3937 in one step.
  SampleHandle h = Add(data, SAMPLE_16BIT_MONO, 2, true);
  Play(0, h, RATE / 4);
  ASSERT_EQ(SoundKitOfflineMix(1000), 0);
  Wav w = Finish();
  // The gain at full volume in the centre: volume 63 times 64 for the side, shifted down by 14
  // bits. A quarter of this, 984, is the step expected from linear interpolation.
  const int full = 16000 * 63 * 64 >> 14;  // 3937
  std::vector<int16_t> steady(w.left.begin() + 200, w.left.end());
  EXPECT_NEAR(MaxStep(steady), full / 4, 10);
  int16_t peak = *std::max_element(steady.begin(), steady.end());
  EXPECT_NEAR(peak, full, 10);
}

TEST_F(SoundKitTest, StartStopRestartAndLevelChangesHaveNoSteps) {
  SampleHandle h = Add(Constant16(64, 30000), SAMPLE_16BIT_MONO, 64, true);
  Play(0, h, RATE);
  ASSERT_EQ(SoundKitOfflineMix(500), 0);
  ASSERT_EQ(SoundKitPlaySound(0, RATE), 0);  // restart while playing: cross-fade
  ASSERT_EQ(SoundKitOfflineMix(500), 0);
  ASSERT_EQ(SoundKitSetVolume(0, 5), 0);
  ASSERT_EQ(SoundKitSetPanning(0, -64), 0);
  ASSERT_EQ(SoundKitOfflineMix(500), 0);
  // The panning is still fully left, so the left side climbs from 30000 * 5 * 128 >> 14 = 1171 to
  // 14765. This is the steepest change in the test: spread over a ramp of 64 frames it is about
  // 212 a frame, under the limit of 300.
  ASSERT_EQ(SoundKitSetVolume(0, 63), 0);
  ASSERT_EQ(SoundKitOfflineMix(500), 0);
  ASSERT_EQ(SoundKitStopSound(0), 0);
  ASSERT_EQ(SoundKitOfflineMix(500), 0);
  Wav w = Finish();
  // Full level is about 30000 * 63 * 64 >> 14 = 7382 per side; without ramps a
  // start or stop would jump by that much in one frame.
  EXPECT_GT(w.left[400], 7000);
  EXPECT_EQ(w.left[0], 0);
  EXPECT_LT(MaxStep(w.left), 300);
  EXPECT_LT(MaxStep(w.right), 300);
  for (int i = 2100; i < 2500; ++i) ASSERT_EQ(w.left[i], 0) << i;
}

TEST_F(SoundKitTest, TicksRunAtTheUpdateRateInStepWithTheFrames) {
  struct Case {
    int32_t hundredthsOfHz;
    int ticksPerSecond;
  };
  // The last rate, 0.03 Hz, has a period of 1,470,000 frames, so no tick may fall within the
  // second mixed.
  const Case cases[] = {{20000, 200}, {19200, 192}, {12000, 120}, {5000, 50}, {3, 0}};
  // Static, because a lambda without captures can reach only variables of static storage; the
  // other tick callbacks do the same. It therefore has to be cleared for each case.
  static std::vector<int64_t> tickFrames;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hundredthsOfHz);
    // Starting over sets the frame count back to zero, which the due frames below are counted
    // from.
    SoundKitReset();
    ASSERT_EQ(SoundKitOfflineOpen(path_.c_str()), 0);
    ASSERT_EQ(SoundKitInit(), 0);
    SoundKitSetTick([] { tickFrames.push_back(SoundKitFramesMixed()); });
    tickFrames.clear();
    ASSERT_EQ(SoundKitSetUpdateRate(c.hundredthsOfHz), 0);
    ASSERT_EQ(SoundKitOfflineMix(RATE), 0);
    // At 200 Hz the last tick is due at frame 44100, the very end of the mix, so a tick due on a
    // block's final frame has to run within that block.
    ASSERT_EQ(int(tickFrames.size()), c.ticksPerSecond);
    // Tick k runs as soon as the k-th period has been mixed, in any block size.
    for (size_t k = 0; k < tickFrames.size(); ++k) {
      int64_t period = int64_t(RATE) * 100;
      // The period in hundredths of a hertz, multiplied out and rounded up. At 200 Hz it is 220.5
      // frames, so ticks fall at 221, 441 and 662. Working from the start each time keeps the
      // rounding from adding up, as it would if a rounded period were added again and again.
      int64_t due = (int64_t(k + 1) * period + c.hundredthsOfHz - 1) / c.hundredthsOfHz;
      ASSERT_EQ(tickFrames[k], due) << "tick " << k;
    }
  }
}

// The same calls give the same bytes, however the capture loop cuts the
// blocks, because ticks split the blocks at their exact frames.
TEST_F(SoundKitTest, OutputDoesNotDependOnBlockSizes) {
  static SampleHandle sine;
  static int tickCount;
  // Each run builds the kit up from a reset, so both begin in the same state. They write to the
  // same path, which is why the bytes are read before returning.
  auto run = [&](const std::vector<int32_t>& blocks) {
    SoundKitReset();
    EXPECT_EQ(SoundKitOfflineOpen(path_.c_str()), 0);
    EXPECT_EQ(SoundKitInit(), 0);
    EXPECT_EQ(SoundKitOpenChannels(SOUNDKIT_CHANNELS), 0);
    sine = Add(SineSample(SAMPLE_8BIT_MONO, 50), SAMPLE_8BIT_MONO, 50, true);
    tickCount = 0;
    SoundKitSetTick([] {
      // Everything below depends on the tick count alone, so both runs make the same calls. The
      // remainders keep the values in the accepted ranges: panning from -64 to 63, volume from 0
      // to 63.
      ++tickCount;
      int channel = tickCount % 8;
      SoundKitSetSample(channel, sine);
      SoundKitSetPanning(channel, (tickCount * 13) % 128 - 64);
      SoundKitSetVolume(channel, (tickCount * 7) % 64);
      if (tickCount % 3 == 0) SoundKitPlaySound(channel, 8000 + tickCount * 37);
      if (tickCount % 5 == 0) SoundKitStopSound((channel + 4) % 8);
      if (tickCount % 2 == 0) SoundKitSetRate(channel, 20000 - tickCount * 11);
    });
    SoundKitSetUpdateRate(20000);
    for (int32_t b : blocks) EXPECT_EQ(SoundKitOfflineMix(b), 0);
    EXPECT_EQ(SoundKitClose(), 0);
    return ReadBytes(path_);
  };
  std::vector<uint8_t> whole = run({RATE});
  // The pieces add up to 44100 as well. The first two end at frame 221, exactly where the first
  // tick is due, and blocks of a single frame are among them.
  std::vector<uint8_t> pieces = run({1, 220, 1, 7, 333, 1024, 1025, 5000, 17, 36472});
  ASSERT_EQ(whole.size(), 44u + RATE * 4u);
  EXPECT_EQ(tickCount, 200);
  EXPECT_TRUE(whole == pieces);
  // Something was played.
  Wav w = ParseWav(whole);
  EXPECT_GT(Rms(w.left, 0, RATE), 100.0);
}

// A sink gets exactly the frames the WAV file would hold; one that fails
// fails the mix; without a write the frames are dropped and the ticks still run.
TEST_F(SoundKitTest, ASinkGetsWhatTheWavFileWouldHold) {
  // Used once for the file and once for the sink, as closing releases the sample. Volume 50 and
  // pan -20 make the two sides differ, so swapped sides would be noticed.
  auto playSine = [&] {
    ASSERT_EQ(SoundKitOpenChannels(SOUNDKIT_CHANNELS), 0);
    Play(3, Add(SineSample(SAMPLE_16BIT_MONO, 64), SAMPLE_16BIT_MONO, 64, true), 28160, 50, -20);
  };
  playSine();
  ASSERT_EQ(SoundKitOfflineMix(3000), 0);
  const Wav wav = Finish();

  static std::vector<int16_t> received;
  static bool failing;
  received.clear();
  failing = false;
  SoundKitReset();
  // The count is in frames, each a left and a right value, hence 2 * count values to copy. A
  // result other than 0 reports a failure.
  const OfflineAudioSink sink{[](void*, const int16_t* frames, int32_t count) {
                                if (failing) return -1;
                                received.insert(received.end(), frames, frames + 2 * count);
                                return 0;
                              },
                              nullptr};
  ASSERT_EQ(SoundKitOfflineOpenSink(sink), 0);
  ASSERT_EQ(SoundKitInit(), 0);
  playSine();
  // Cut differently from the 3000 frames of the file, which must make no difference to the
  // samples.
  ASSERT_EQ(SoundKitOfflineMix(1000), 0);
  ASSERT_EQ(SoundKitOfflineMix(2000), 0);
  ASSERT_EQ(received.size(), 6000u);
  for (size_t i = 0; i < 3000; i++) {
    ASSERT_EQ(received[2 * i], wav.left[i]) << i;
    ASSERT_EQ(received[2 * i + 1], wav.right[i]) << i;
  }
  EXPECT_GT(Rms(wav.left, 0, 3000), 100.0);
  failing = true;
  EXPECT_NE(SoundKitOfflineMix(10), 0);

  static int ticks;
  ticks = 0;
  SoundKitReset();
  ASSERT_EQ(SoundKitOfflineOpenSink(OfflineAudioSink{nullptr, nullptr}), 0);
  ASSERT_EQ(SoundKitInit(), 0);
  SoundKitSetTick([] { ++ticks; });
  SoundKitSetUpdateRate(20000);
  ASSERT_EQ(SoundKitOfflineMix(RATE), 0);
  EXPECT_EQ(ticks, 200);
  EXPECT_EQ(SoundKitFramesMixed(), RATE);
}

TEST_F(SoundKitTest, ATickStartsAVoiceAtItsExactFrame) {
  static SampleHandle h;
  static int ticks;
  h = Add(Constant16(64, 20000), SAMPLE_16BIT_MONO, 64, true);
  ticks = 0;
  SoundKitSetTick([] {
    // Neither volume nor panning is set here, so the test also relies on a newly opened channel
    // being audible.
    if (++ticks == 3) {
      SoundKitSetSample(5, h);
      SoundKitPlaySound(5, RATE);
    }
  });
  SoundKitSetUpdateRate(20000);
  ASSERT_EQ(SoundKitOfflineMix(2000), 0);
  Wav w = Finish();
  // When the third tick runs, 662 frames have been mixed, so the voice's first frame has index
  // 662.
  const int start = 662;                                          // ceil(3 * 220.5)
  for (int i = 0; i <= start; ++i) ASSERT_EQ(w.left[i], 0) << i;  // the ramp starts at 0
  EXPECT_NE(w.left[start + 1], 0);
}

TEST_F(SoundKitTest, RemovedSampleSilencesItsChannelsAndFreesTheHandle) {
  SampleHandle a = Add(Constant16(64, 20000), SAMPLE_16BIT_MONO, 64, true);
  SampleHandle b = Add(Constant16(64, 20000), SAMPLE_16BIT_MONO, 64, true);
  ASSERT_NE(a, b);
  Play(0, a, RATE);
  Play(1, b, RATE);
  ASSERT_EQ(SoundKitOfflineMix(200), 0);
  ASSERT_EQ(SoundKitRemoveSample(a), 0);
  EXPECT_EQ(SoundKitRemoveSample(a), SOUNDKIT_ERR_HANDLE);
  EXPECT_EQ(SoundKitSetSample(0, a), SOUNDKIT_ERR_HANDLE);
  EXPECT_EQ(SoundKitPlaySound(0, RATE), SOUNDKIT_ERR_HANDLE);  // the channel lost its sample
  // With the other voice stopped as well, any sound left after the fades would have to come from
  // the removed sample.
  ASSERT_EQ(SoundKitStopSound(1), 0);
  ASSERT_EQ(SoundKitOfflineMix(200), 0);
  SampleHandle c = Add(Constant16(10, 1), SAMPLE_16BIT_MONO, 10, false);
  // Because handles are reused, one kept after its sample was removed may later name a different
  // sample.
  EXPECT_EQ(c, a);  // the first free handle is reused
  Wav w = Finish();
  EXPECT_GT(w.left[150], 1000);
  for (int i = 300; i < 400; ++i) ASSERT_EQ(w.left[i], 0) << i;
}

TEST_F(SoundKitTest, BadArgumentsAreRefused) {
  std::vector<uint8_t> data = Constant16(100, 0);
  SampleHandle h = 0;
  struct SampleCase {
    int32_t type, length, loopMode, loopStart, loopEnd;
  };
  // Each row breaks one rule: a type out of range at either end, no frames, an unknown loop mode,
  // an empty loop, a loop starting before the sample, and one ending a frame past it.
  const SampleCase badSamples[] = {
      {0, 100, 0, 0, 0},   {5, 100, 0, 0, 0},    {2, 0, 0, 0, 0},     {2, 100, 2, 0, 100},
      {2, 100, 1, 50, 50}, {2, 100, 1, -1, 100}, {2, 100, 1, 0, 101},
  };
  for (const SampleCase& s : badSamples)
    EXPECT_EQ(SoundKitAddSample(data.data(), s.type, s.length, s.loopMode, s.loopStart, s.loopEnd, &h),
              SOUNDKIT_ERR_ARGUMENT)
        << s.type << " " << s.length << " " << s.loopMode << " " << s.loopStart << " " << s.loopEnd;
  EXPECT_EQ(SoundKitAddSample(nullptr, 2, 10, 0, 0, 0, &h), SOUNDKIT_ERR_ARGUMENT);
  h = Add(data, SAMPLE_16BIT_MONO, 100, false);

  EXPECT_EQ(SoundKitSetSample(-1, h), SOUNDKIT_ERR_CHANNEL);
  EXPECT_EQ(SoundKitSetSample(32, h), SOUNDKIT_ERR_CHANNEL);
  EXPECT_EQ(SoundKitSetSample(0, 0), SOUNDKIT_ERR_HANDLE);
  EXPECT_EQ(SoundKitSetSample(0, 9999), SOUNDKIT_ERR_HANDLE);
  EXPECT_EQ(SoundKitPlaySound(0, 44100), SOUNDKIT_ERR_HANDLE);  // no sample set yet
  // The refused levels here and below are the first ones outside the ranges of 0 to 63 for volume
  // and -64 to 63 for panning.
  EXPECT_EQ(SoundKitSetVolume(0, 64), SOUNDKIT_ERR_ARGUMENT);
  EXPECT_EQ(SoundKitSetVolume(0, -1), SOUNDKIT_ERR_ARGUMENT);
  EXPECT_EQ(SoundKitSetPanning(0, 64), SOUNDKIT_ERR_ARGUMENT);
  EXPECT_EQ(SoundKitSetPanning(0, -65), SOUNDKIT_ERR_ARGUMENT);
  EXPECT_EQ(SoundKitSetRate(0, -1), SOUNDKIT_ERR_ARGUMENT);
  EXPECT_EQ(SoundKitStopSound(0), 0);  // stopping a silent channel is fine
  EXPECT_EQ(SoundKitSelectDevice(SoundDeviceId(9)), SOUNDKIT_ERR_ARGUMENT);

  SoundKitClose();
  EXPECT_EQ(SoundKitSetVolume(0, 10), SOUNDKIT_ERR_CHANNEL);  // channels closed
  EXPECT_EQ(SoundKitRemoveSample(h), SOUNDKIT_ERR_HANDLE);    // samples released
  EXPECT_EQ(SoundKitOfflineMix(10), SOUNDKIT_ERR_NOT_OPEN);
  EXPECT_EQ(SoundKitPoll(), SOUNDKIT_ERR_NOT_OPEN);
  EXPECT_EQ(SoundKitOpenChannels(32), SOUNDKIT_ERR_NOT_OPEN);
}

TEST_F(SoundKitTest, SampleTableReportsWhenFull) {
  std::vector<uint8_t> data = Constant16(4, 0);
  SampleHandle h = 0;
  int added = 0;
  while (SoundKitAddSample(data.data(), SAMPLE_16BIT_MONO, 4, 0, 0, 0, &h) == 0) ++added;
  EXPECT_EQ(added, 512);
  EXPECT_EQ(SoundKitAddSample(data.data(), SAMPLE_16BIT_MONO, 4, 0, 0, 0, &h), SOUNDKIT_ERR_FULL);
  // This leaves a single gap in the full table, so the next upload can succeed only by taking
  // exactly that handle.
  EXPECT_EQ(SoundKitRemoveSample(300), 0);
  EXPECT_EQ(SoundKitAddSample(data.data(), SAMPLE_16BIT_MONO, 4, 0, 0, 0, &h), 0);
  EXPECT_EQ(h, 300);
}

TEST_F(SoundKitTest, OfflinePollNeverMixes) {
  SoundKitSetUpdateRate(20000);
  // On the offline device only SoundKitOfflineMix moves time on. A poll succeeds without mixing,
  // so a program that polls in its main loop adds no frames to a capture.
  EXPECT_EQ(SoundKitPoll(), 0);
  EXPECT_EQ(SoundKitFramesMixed(), 0);
  EXPECT_EQ(SoundKitOfflineOpen(path_.c_str()), SOUNDKIT_ERR_ARGUMENT);  // already capturing
}

// Device table, without the offline device.
class SoundKitDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { SoundKitReset(); }
  void TearDown() override { SoundKitReset(); }
};

TEST_F(SoundKitDeviceTest, SilentDeviceMixesAtTheWallClock) {
  SoundKitRequestDevice(SOUND_DEVICE_SILENT);
  // Taken before the device opens, so the elapsed time is at least as long as the device's own and
  // gives a true upper bound; 30 ms are 1323 frames. From below only progress is checked, and the
  // extra frame allows for rounding.
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(SoundKitInit(), 0);
  ASSERT_EQ(SoundKitCurrentDevice(), SOUND_DEVICE_SILENT);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ASSERT_EQ(SoundKitPoll(), 0);
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GT(SoundKitFramesMixed(), 0);
  EXPECT_LE(SoundKitFramesMixed(), int64_t(elapsed * RATE) + 1);
}

TEST_F(SoundKitDeviceTest, SelectionAndFailuresPickTheDevice) {
  SoundKitSimulateOpenFailure(SOUND_DEVICE_SILENT, true);
  ASSERT_EQ(SoundKitSelectDevice(SOUND_DEVICE_SILENT), 0);
  EXPECT_EQ(SoundKitInit(), SOUNDKIT_ERR_DEVICE);
  // Device 0 means that none is open.
  EXPECT_EQ(SoundKitCurrentDevice(), SoundDeviceId(0));
  SoundKitSimulateOpenFailure(SOUND_DEVICE_SILENT, false);
  // The device is not selected again: the choice made above has to survive the failed attempt.
  EXPECT_EQ(SoundKitInit(), 0);
  EXPECT_EQ(SoundKitCurrentDevice(), SOUND_DEVICE_SILENT);
  // The offline device is never detected and needs its WAV file.
  ASSERT_EQ(SoundKitSelectDevice(SOUND_DEVICE_OFFLINE), 0);
  EXPECT_EQ(SoundKitInit(), SOUNDKIT_ERR_DEVICE);
}

// Sample upload and removal on one thread while another polls and its ticks
// play those samples: the kit's lock keeps them apart (run under the thread
// sanitizer to see races).
TEST_F(SoundKitDeviceTest, UploadAndRemovalBesideATickingPollThread) {
  SoundKitRequestDevice(SOUND_DEVICE_SILENT);
  ASSERT_EQ(SoundKitInit(), 0);
  ASSERT_EQ(SoundKitOpenChannels(SOUNDKIT_CHANNELS), 0);
  // Atomic, since the ticks run on the polling thread while the loop below reads the count.
  static std::atomic<int> ticks{0};
  ticks = 0;
  SoundKitSetTick([] {
    int t = ticks.fetch_add(1);
    // The handles are guesses that may name no sample at that moment, so the results of these
    // calls are ignored; the calls only have to do no harm.
    SampleHandle h = 1 + t % 4;
    SoundKitSetSample(t % 32, h);  // may be a handle being replaced right now
    SoundKitPlaySound(t % 32, 22050);
    SoundKitStopSound((t + 16) % 32);
  });
  SoundKitSetUpdateRate(100000);  // 1000 Hz, so many ticks run in a short test
  std::atomic<bool> stop{false};
  std::thread player([&] {
    while (!stop) {
      SoundKitPoll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::vector<uint8_t> data = Constant16(256, 1000);
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Runs at least 200 rounds, then goes on until 50 ticks have run. The deadline keeps a stalled
  // poll thread from hanging the test, and the check at the end then reports the missing ticks.
  for (int round = 0; round < 200 || (ticks < 50 && std::chrono::steady_clock::now() < giveUp); ++round) {
    SampleHandle h = 0;
    ASSERT_EQ(SoundKitAddSample(data.data(), SAMPLE_16BIT_MONO, 256, SAMPLE_LOOP, 0, 256, &h), 0);
    ASSERT_EQ(SoundKitRemoveSample(h), 0);
  }
  stop = true;
  // Joined before the function returns, because the thread holds a reference to the local stop
  // flag.
  player.join();
  EXPECT_GE(ticks.load(), 50);
}

TEST_F(SoundKitDeviceTest, SdlDeviceIsDetectedFirstAndKeepsItsQueueFilled) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card needed, unless another driver is asked for
  SoundKitSetDefaults();
  if (SoundKitInit() != 0) GTEST_SKIP() << "no SDL audio driver can open here";
  ASSERT_EQ(SoundKitCurrentDevice(), SOUND_DEVICE_OUTPUT);
  ASSERT_EQ(SoundKitPoll(), 0);
  // At 44100 Hz this is about 70 ms of sound, the time until the queue would run dry without
  // another poll.
  EXPECT_EQ(SoundKitFramesMixed(), 3072);  // the queue was empty: filled to its target at once
}

// A sound card that goes away or refuses the audio mid-show: the kit goes on
// with the silent device, its clock from where it stood, and the show sees no error.
TEST_F(SoundKitDeviceTest, ALostOrRefusingSoundCardGoesOnInSilence) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The first round takes the device away, the second makes its writes fail. The second expects
  // the sound card to open again, so the reset also has to clear the simulated loss.
  for (bool lost : {true, false}) {
    SoundKitReset();
    SoundKitSetDefaults();
    if (SoundKitInit() != 0) GTEST_SKIP() << "no SDL audio driver can open here";
    ASSERT_EQ(SoundKitCurrentDevice(), SOUND_DEVICE_OUTPUT);
    ASSERT_EQ(SoundKitPoll(), 0);
    const int64_t before = SoundKitFramesMixed();
    if (lost)
      SoundKitSimulateDeviceLoss(SOUND_DEVICE_OUTPUT, true);
    else
      SoundKitSimulateWriteFailure(SOUND_DEVICE_OUTPUT, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));  // the queue plays out: the card wants more
    EXPECT_EQ(SoundKitPoll(), 0) << lost;
    EXPECT_EQ(SoundKitCurrentDevice(), SOUND_DEVICE_SILENT) << lost;
    const int64_t switched = SoundKitFramesMixed();
    // The count may stand still during the switch but never go back, since a show that takes its
    // time from it would jump backwards.
    EXPECT_GE(switched, before) << lost;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(SoundKitPoll(), 0) << lost;
    EXPECT_GT(SoundKitFramesMixed(), switched) << lost;  // the clock moves on
    // The switch is handled inside the kit, so it must not leave an error text behind for the
    // caller to find.
    EXPECT_STREQ(SoundKitLastError(), "") << lost;
  }
}

}  // namespace
