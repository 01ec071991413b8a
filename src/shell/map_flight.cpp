/*
 * Moves a camera by one time step from the held keys and the mouse. The angles change before the
 * position, so the eye already moves along the new yaw.
 */
#include "shell/map_flight.h"

#include <cmath>

void FlyStep(MapCamera& c, const VideoInput& in, float seconds, const FlightRates& r) {
  const auto held = [&](uint32_t a, uint32_t b) { return (in.held & (a | b)) != 0 ? 1.0f : 0.0f; };
  const float forward = held(VIDEO_KEY_W, VIDEO_KEY_UP) - held(VIDEO_KEY_S, VIDEO_KEY_DOWN);
  const float left = held(VIDEO_KEY_A, VIDEO_KEY_LEFT) - held(VIDEO_KEY_D, VIDEO_KEY_RIGHT);
  const float up = held(VIDEO_KEY_PAGE_UP, 0) - held(VIDEO_KEY_PAGE_DOWN, 0);
  c.yaw += left * r.turn * seconds - static_cast<float>(in.mouseDx) * r.mouse;
  c.pitch += static_cast<float>(in.mouseDy) * r.mouse;
  if (c.pitch > r.maxPitch) c.pitch = r.maxPitch;
  if (c.pitch < -r.maxPitch) c.pitch = -r.maxPitch;
  const float step = forward * r.speed * seconds;
  // At yaw 0 forward is +z. Pitch plays no part, so looking up or down does not change the height.
  c.eye[0] -= std::sin(c.yaw) * step;
  c.eye[2] += std::cos(c.yaw) * step;
  c.eye[1] += up * r.climb * seconds;
}
