/*
 * Turns the position and target splines at one time into six camera values: the negated position,
 * two angles from the line between the points, and the roll.
 */
#include <cmath>

#include "pd3d/pkf.h"
#include "pd3d/spline.h"

namespace {

constexpr double HALF_PI = 1.57079632679489661923;

// The direction of (dx, dz) in the horizontal plane.
double Heading(float dx, float dz) {
  // Avoids dividing by zero; with dz zero too it gives -HALF_PI, so a target straight above or
  // below yields camera[4] = 0.
  if (dx == 0.0f) return dz > 0.0f ? HALF_PI : -HALF_PI;
  const double angle = std::atan(static_cast<double>(dz) / dx);
  // atan covers only half a turn, so a negative dx adds pi: (-1, 0) gives pi.
  return dx > 0.0f ? angle : angle + 2.0 * HALF_PI;
}

}  // namespace

void EvalPkfCamera(const PkfAnim& p, float t, float* camera) {
  float position[3], target[3];
  // EvalSpline holds t at each track's last key by itself.
  for (int c = 0; c < 3; ++c) {
    position[c] = EvalSpline(p.positionCount, p.positionSplines[c], p.positionTimes, p.position[c], t);
    target[c] = EvalSpline(p.targetCount, p.targetSplines[c], p.targetTimes, p.target[c], t);
  }
  const float roll = EvalSpline(p.targetCount, p.targetSplines[3], p.targetTimes, p.roll, t);
  const float dx = position[0] - target[0], dy = position[1] - target[1], dz = position[2] - target[2];
  const float horizontal = std::sqrt(dx * dx + dz * dz);
  for (int c = 0; c < 3; ++c) camera[c] = -position[c];
  if (dx != 0.0f || dy != 0.0f || dz != 0.0f) {
    // With horizontal 0 the quotient is infinite and atan still gives a quarter turn.
    camera[3] = static_cast<float>(-std::atan(static_cast<double>(dy) / horizontal));
    camera[4] = static_cast<float>(Heading(dx, dz) + HALF_PI);
  }
  camera[5] = roll;
}
