#pragma once
// The map viewer's camera and how the keys and the mouse move it.
// W / Up and S / Down move along the view (level, whatever the pitch),
// A / Left and D / Right turn, the mouse turns and looks up and down,
// PageUp / PageDown rise and sink.

#include <cstdint>

#include "platform/video.h"

// The eye in engine coordinates (y up); yaw and pitch as the world-map draw
// takes them (DrawBsp(frame, eye, pitch, -yaw, 0)): yaw 0 looks along
// engine +z (file +y), a positive pitch looks down.
struct MapCamera {
  float eye[3];
  float yaw;
  float pitch;
};

struct FlightRates {
  float speed = 320.0f;   // units per second
  float climb = 240.0f;   // units per second
  float turn = 2.0f;      // radians per second
  float mouse = 0.004f;   // radians per pixel
  float maxPitch = 1.5f;  // radians either way
};

// The camera after seconds of the input held (the mouse motion is taken whole).
void FlyStep(MapCamera& camera, const VideoInput& input, float seconds,
             const FlightRates& rates = FlightRates{});
