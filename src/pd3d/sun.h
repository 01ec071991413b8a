#pragma once
// SUN objects: their camera-space light and lens flare.

#include <cstdint>

#include "pd3d/records.h"

void TransformSun(pd3d_object& set, int32_t objectIndex);
void DrawSunFlare(uint32_t* frame, pd3d_object& set, int32_t objectIndex);
void SetSunWorldLight(const SunData& sun);  // light modes 1 and 2
