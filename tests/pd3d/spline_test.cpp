// The spline channel: natural cubic splines through key values, held at the
// last key, and the two-key cases.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pd3d/spline.h"

namespace {

// Track holds the keys of one curve with their prepared splines, so that a test can build a curve
// in one line and sample it at any time. The constructor runs PrepareSpline before At can call
// EvalSpline on the same arrays. Tracks of one to three keys are checked against values worked out
// by hand, a longer uneven one against Reference, a separate solver in double. The last test
// covers the durations from which key times are made.
struct Track {
  std::vector<float> times, values;
  // Must stay declared after times: members are set up in declaration order, and the constructor
  // takes the size of this vector from times.
  std::vector<TrackSpline> splines;

  Track(std::vector<float> t, std::vector<float> y)
      : times(std::move(t)), values(std::move(y)), splines(times.size()) {
    PrepareSpline(N(), splines.data(), times.data(), values.data());
  }
  int32_t N() const { return static_cast<int32_t>(times.size()); }
  float At(float t) const { return EvalSpline(N(), splines.data(), times.data(), values.data(), t); }
};

TEST(SplineTest, NoKeysGiveZeroAndOneKeyItsValueAtEveryTime) {
  EXPECT_EQ(EvalSpline(0, nullptr, nullptr, nullptr, 3.0f), 0.0f);
  const Track one({0.0f}, {7.5f});
  for (float t : {-10.0f, 0.0f, 0.5f, 1000.0f}) EXPECT_EQ(one.At(t), 7.5f) << t;
}

TEST(SplineTest, TwoKeysAreLinearExtendedBeforeAndHeldAfter) {
  const Track two({0.0f, 10.0f}, {2.0f, 6.0f});
  struct Case {
    float t, expected;
  };
  // The slope is (6 - 2) / 10 = 0.4, so t = 2.5 gives 2 + 1 = 3 and t = -5 gives 2 - 2 = 0. At t =
  // 11 the line would reach 6.4, but the value stays 6.
  const Case cases[] = {{0.0f, 2.0f},  {2.5f, 3.0f},  {5.0f, 4.0f},
                        {10.0f, 6.0f}, {-5.0f, 0.0f},  // before the first key the first segment goes on
                        {11.0f, 6.0f}, {1e9f, 6.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(two.At(c.t), c.expected) << c.t;
}

TEST(SplineTest, TwoKeysAtTheSameTimeGiveTheFirstValue) {
  // The segment is 0 long, so a plain slope would be 6 / 0.
  const Track same({0.0f, 0.0f}, {3.0f, 9.0f});
  for (float t : {-1.0f, 0.0f, 1.0f}) {
    const float v = same.At(t);
    EXPECT_FALSE(std::isnan(v));
    EXPECT_EQ(v, 3.0f) << t;
  }
}

TEST(SplineTest, ThreeKeysFollowTheNaturalSplineByHand) {
  // T = 0, 1, 2 and Y = 0, 1, 0: d1 = 4, r1 = -12, so z1 = -3; at t = 0.5
  // the value is 0.5 + (0.125 - 0.5) x (-3) / 6 = 0.6875.
  const Track hill({0.0f, 1.0f, 2.0f}, {0.0f, 1.0f, 0.0f});
  EXPECT_FLOAT_EQ(hill.splines[1].z, -3.0f);
  EXPECT_FLOAT_EQ(hill.At(0.5f), 0.6875f);
  EXPECT_FLOAT_EQ(hill.At(1.5f), 0.6875f);
  EXPECT_FLOAT_EQ(hill.At(5.0f), 0.0f);  // held at the last key
}

// The same spline from the textbook system, solved densely in double.
double Reference(const std::vector<float>& t, const std::vector<float>& y, double x) {
  const size_t n = t.size();
  std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
  // Natural ends: the first and last rows set the second derivative there to 0.
  a[0][0] = a[n - 1][n - 1] = 1.0;
  for (size_t i = 1; i + 1 < n; ++i) {
    const double h0 = t[i] - t[i - 1], h1 = t[i + 1] - t[i];
    a[i][i - 1] = h0;
    a[i][i] = 2 * (h0 + h1);
    a[i][i + 1] = h1;
    a[i][n] = 6 * ((y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0);
  }
  // Clears each column in all rows but its own, which leaves a diagonal matrix; unknown i is then
  // a[i][n] / a[i][i]. No row swaps are needed, because with rising times 2 * (h0 + h1) outweighs
  // h0 + h1 beside it.
  for (size_t c = 0; c < n; ++c)
    for (size_t r = 0; r < n; ++r)
      if (r != c && a[r][c] != 0.0) {
        // Taken before the inner loop, which sets a[r][c] itself to 0.
        const double f = a[r][c] / a[c][c];
        for (size_t k = 0; k <= n; ++k) a[r][k] -= f * a[c][k];
      }
  // The search stops at n - 2 so that key i + 1 exists.
  size_t i = 0;
  while (i + 2 < n && x > t[i + 1]) ++i;
  const double h = t[i + 1] - t[i], s = (x - t[i]) / h;
  const double m0 = a[i][n] / a[i][i], m1 = a[i + 1][n] / a[i + 1][i + 1];
  // A straight line between the two keys plus a cubic part that is 0 at s = 0 and s = 1, so the
  // curve meets both keys.
  return s * y[i + 1] + (1 - s) * y[i] +
         h * h * ((s * s * s - s) * m1 + ((1 - s) * (1 - s) * (1 - s) - (1 - s)) * m0) / 6;
}

TEST(SplineTest, UnevenKeysMatchTheDenseSolution) {
  const std::vector<float> times = {0.0f, 3.0f, 4.0f, 9.0f, 10.5f, 17.0f, 20.0f};
  const std::vector<float> values = {1.0f, -4.0f, 2.0f, 8.0f, 8.5f, -3.0f, 0.0f};
  const Track track(times, values);
  for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(track.At(times[i]), values[i], 1e-4) << "key " << i;
  // After x = 0 the step of 0.37 meets no key, so these samples test the curve inside the
  // segments.
  for (float x = 0.0f; x <= 20.0f; x += 0.37f)
    EXPECT_NEAR(track.At(x), Reference(times, values, x), 1e-3) << x;
}

TEST(SplineTest, DurationsOfThreeKeysOrMoreMustBePositive) {
  struct Case {
    std::vector<float> durations;
    bool valid;
  };
  const Case cases[] = {
      {{0.0f}, true},
      {{5.0f, 0.0f}, true},         // two keys at one time: allowed
      {{0.0f, -2.0f}, true},        // two keys: never divided by
      {{-9.0f, 1.0f, 2.0f}, true},  // entry 0 is unused
      {{0.0f, 1.0f, 0.0f}, false},
      {{0.0f, -1.0f, 3.0f}, false},
      {{0.0f, 1.0f, 2.0f, NAN}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplineDurationsValid(static_cast<int32_t>(c.durations.size()), c.durations.data()), c.valid)
        << c.durations.size() << " keys";
  const float durations[] = {99.0f, 2.0f, 3.5f};
  float times[3];
  // A running sum that ignores entry 0: 0, then 0 + 2 = 2, then 2 + 3.5 = 5.5.
  KeyTimesFromDurations(3, durations, times);
  EXPECT_EQ(times[0], 0.0f);
  EXPECT_EQ(times[1], 2.0f);
  EXPECT_EQ(times[2], 5.5f);
}

}  // namespace
