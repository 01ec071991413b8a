#pragma once
// ZSHADOW objects: shadow volumes through the depth buffer.

#include <cstdint>

#include "pd3d/records.h"

struct SetTime;  // object_kinds.h

void BuildZShadow(pd3d_object& set, int32_t objectIndex);
void BuildZShadowAnimated(pd3d_object& set, int32_t objectIndex, const SetTime& at);
void DrawZShadow(uint32_t* frame, pd3d_object& set, int32_t objectIndex);
