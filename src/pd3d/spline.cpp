#include "pd3d/spline.h"

// A tridiagonal system for the second-derivative terms z, solved by forward
// elimination and back substitution; d is the diagonal, r the right-hand side.
void PrepareSpline(int32_t n, TrackSpline* s, const float* t, const float* y) {
  s[0] = TrackSpline{0.0f, 0.0f, 0.0f, 0.0f};
  for (int32_t i = 1; i <= n - 2; ++i) s[i].d = 2.0f * (t[i + 1] - t[i - 1]);
  for (int32_t i = 0; i <= n - 2; ++i) s[i].h = t[i + 1] - t[i];
  for (int32_t i = 1; i <= n - 2; ++i)
    s[i].r = 6.0f * ((y[i + 1] - y[i]) / s[i].h - (y[i] - y[i - 1]) / s[i - 1].h);
  s[0].z = 0.0f;
  s[n - 1].z = 0.0f;
  for (int32_t i = 1; i <= n - 3; ++i) {
    s[i + 1].d = s[i + 1].d - s[i].h * s[i].h / s[i].d;
    s[i + 1].r = s[i + 1].r - s[i].r * s[i].h / s[i].d;
  }
  for (int32_t i = n - 2; i >= 1; --i) s[i].z = (s[i].r - s[i].h * s[i + 1].z) / s[i].d;
}

static float Cubic(float x) { return x * x * x - x; }

float EvalSpline(int32_t n, const TrackSpline* s, const float* t, const float* y, float time) {
  if (n <= 0) return 0.0f;
  if (n == 1) return y[0];
  if (time > t[n - 1]) time = t[n - 1];
  // time <= t[n-1] now (or not a number, which compares false), so the walk
  // stops at segment n-2 at the latest.
  int32_t i = 0;
  while (time > t[i + 1]) ++i;
  const float h = s[i].h;
  if (h == 0.0f) return y[0];
  const float u = (time - t[i]) / h;
  return u * y[i + 1] + (1.0f - u) * y[i] + h * h * (Cubic(u) * s[i + 1].z + Cubic(1.0f - u) * s[i].z) / 6.0f;
}

bool SplineDurationsValid(int32_t n, const float* durations) {
  if (n < 3) return true;
  for (int32_t i = 1; i < n; ++i)
    if (!(durations[i] > 0.0f)) return false;  // also refuses not-a-number
  return true;
}

void KeyTimesFromDurations(int32_t n, const float* durations, float* times) {
  if (n <= 0) return;
  times[0] = 0.0f;
  for (int32_t i = 1; i < n; ++i) times[i] = times[i - 1] + durations[i];
}
